#include "excelsub.h"

#include <interfaces.h>
#include <settings.h>

const std::vector<std::string> &mgzy_platforms() {
    static const std::vector<std::string> platforms = {"Talvane", "Pellora", "Kestrune",
                                                       "Kestrune-服务器"};
    return platforms;
}

void generate_mgzy_json() {
    const std::string excelfile = settings::EXCELFILE();
    std::vector<std::optional<ravk::Value>> rows;
    for (const std::string &platform : mgzy_platforms())
        rows.push_back(ExcelSub(excelfile, platform).excel_output());
    interfaces::ravk_mgzy_format_json_file(rows[0], rows[1], rows[2], rows[3]);
}
