/*
 * Opens the workbook named by EXCELFILE once and reads the sensitive rows of each platform sheet
 * in the fixed order of mgzy_platforms. A failing sheet leaves an empty optional, and its
 * exception goes to the optional report callback. All four results are then written together.
 */
#include "excelsub.h"

#include <interfaces.h>
#include <settings.h>

const std::vector<std::string> &mgzy_platforms() {
    static const std::vector<std::string> platforms = {"Talvane", "Pellora", "Kestrune",
                                                       "Kestrune-服务器"};
    return platforms;
}

void generate_mgzy_json() {
    generate_mgzy_json(nullptr);
}

void generate_mgzy_json(const MgzySheetReport &report) {
    const std::string excelfile = settings::EXCELFILE();
    const xlsx::Workbook workbook(excelfile);
    std::vector<std::optional<ravk::Value>> rows;
    for (const std::string &platform : mgzy_platforms()) {
        const ExcelSub sheet(workbook, excelfile, platform);
        // The rows as excel_output gives them, keeping the failure for the report.
        std::exception_ptr failure;
        try {
            rows.emplace_back(sheet.sensitive_rows());
        } catch (const std::exception &) {
            rows.emplace_back();
            failure = std::current_exception();
        }
        if (report)
            report(platform, rows.back(), failure);
    }
    // rows holds one entry per platform in list order, so these indexes follow mgzy_platforms and
    // must change if that list does.
    interfaces::ravk_mgzy_format_json_file(rows[0], rows[1], rows[2], rows[3]);
}
