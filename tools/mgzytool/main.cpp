// vantoril-mgzytool: run after each change of the sensitive-resource workbook
// (EXCELFILE) to rebuild the catalogue (MGZYFILE) the tool reads. Settings
// come from the configuration module (VANTORIL_SETTINGS names another file).
//
// Exit status: 0 when every platform sheet was read, 1 when a sheet could not
// be read (its previous rows are kept) or nothing could be written.
#include <excelsub.h>
#include <settings.h>

#include <cstring>
#include <exception>
#include <iostream>

int main(int argc, char **argv) {
    if (argc > 1) {
        std::cerr << "usage: " << argv[0]
                  << "\nRebuilds the sensitive-resource catalogue from its workbook.\n";
        return std::strcmp(argv[1], "--help") == 0 ? 0 : 2;
    }
    try {
        const std::string excelfile = settings::EXCELFILE();
        std::cout << "Reading workbook " << excelfile << "\n";
        // The entry itself reports nothing per sheet, so say beforehand what
        // each sheet gives.
        bool complete = true;
        for (const std::string &platform : mgzy_platforms()) {
            const auto rows = ExcelSub(excelfile, platform).excel_output();
            if (rows) {
                std::cout << "  " << platform << ": " << rows->size() << " rows\n";
            } else {
                complete = false;
                std::cout << "  " << platform
                          << ": sheet missing or unreadable (a missing header, or a file name"
                             " or permission that is no text); its previous rows are kept\n";
            }
        }
        generate_mgzy_json();
        std::cout << "Wrote catalogue " << settings::MGZYFILE() << "\n";
        return complete ? 0 : 1;
    } catch (const std::exception &e) {
        std::cerr << "vantoril-mgzytool: " << e.what() << "\nThe catalogue was not changed.\n";
        return 1;
    }
}
