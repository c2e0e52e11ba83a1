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

namespace {

// What the sheet gives: "" after printing its row count, otherwise the
// cause that keeps the catalogue writer from getting its rows.
std::string sheetProblem(const ExcelSub &sheet) {
    try {
        const ravk::Value rows = sheet.sensitive_rows();
        std::cout << "  " << sheet.sheetname << ": " << rows.size() << " rows\n";
        return "";
    } catch (const ravk::KeyError &e) {
        return e.key() == sheet.sheetname ? "no sheet of that name"
                                          : "no column headed \"" + e.key() + "\"";
    } catch (const ravk::TypeError &e) {
        return std::string("a file name or permission is no text (") + e.what() + ")";
    } catch (const std::exception &e) {
        return std::string("sheet unreadable: ") + e.what();
    }
}

} // namespace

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
            const std::string cause = sheetProblem(ExcelSub(excelfile, platform));
            complete = complete && cause.empty();
            if (cause.empty())
                continue;
            std::cout << "  " << platform << ": " << cause << "; its previous rows are kept\n";
        }
        generate_mgzy_json();
        std::cout << "Wrote catalogue " << settings::MGZYFILE() << "\n";
        return complete ? 0 : 1;
    } catch (const std::exception &e) {
        std::cerr << "vantoril-mgzytool: " << e.what() << "\nThe catalogue was not changed.\n";
        return 1;
    }
}
