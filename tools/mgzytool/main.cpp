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

// Why `platform`'s sheet gave no rows, from what sensitive_rows threw.
std::string sheetProblem(const std::string &platform, const std::exception_ptr &failure) {
    try {
        std::rethrow_exception(failure);
    } catch (const ravk::KeyError &e) {
        return e.key() == platform ? "no sheet of that name"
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
        bool complete = true;
        generate_mgzy_json([&complete](const std::string &platform,
                                       const std::optional<ravk::Value> &rows,
                                       const std::exception_ptr &failure) {
            std::cout << "  " << platform << ": ";
            if (rows) {
                std::cout << rows->size() << " rows\n";
                return;
            }
            complete = false;
            std::cout << sheetProblem(platform, failure) << "; its previous rows are kept\n";
        });
        std::cout << "Wrote catalogue " << settings::MGZYFILE() << "\n";
        return complete ? 0 : 1;
    } catch (const std::exception &e) {
        std::cerr << "vantoril-mgzytool: " << e.what() << "\nThe catalogue was not changed.\n";
        return 1;
    }
}
