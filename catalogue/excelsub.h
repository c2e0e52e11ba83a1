// Sensitive-resource sheets and software-directory sheets of a workbook, and
// the maintenance entry that rebuilds the sensitive-resource catalogue.
#pragma once

#include "excelbase.h"

#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

class RAVK_EXPORT ExcelSub : public ExcelBase {
public:
    ExcelSub(const std::string &excelfile, const std::string &sheetname);
    // On a workbook opened before (see ExcelBase).
    ExcelSub(const xlsx::Workbook &workbook, const std::string &excelfile,
             const std::string &sheetname);

    // The sensitive-resource rows (mgzyrow) of a platform sheet, each
    // [序号, 敏感文件, 文件类型, "读写", 类型, 敏感权限] with the line feeds of
    // the file name and permission removed, up to the first row whose
    // "敏感文件" is empty. No result on any failure (missing sheet or header,
    // a file name or permission that is not a text, a reader failure).
    std::optional<ravk::Value> excel_output() const;

    // The rows of excel_output, with the cause of a failure thrown instead
    // of no result, for a maintenance command to print: the workbook
    // reader's xlsx::Error (a refused DTD, a cell beyond the sheet limits, a
    // NUL in a text), ravk::KeyError naming a missing sheet or header,
    // ravk::TypeError for a file name or permission that is no text.
    ravk::Value sensitive_rows() const;

    // A software-directory sheet: {"softname": [name], "softdir": [dirs...]}
    // when exactly one row names the software, else the empty map; the text
    // "KeyError" when the sheet or a needed header is missing; no result on
    // any other failure.
    std::optional<ravk::Value> import_softexecl() const;

    const std::string excelfile;
};

// The platform sheets of the sensitive-resource workbook, in catalogue order:
// those of the generator's platform table, which a test holds them to.
RAVK_EXPORT const std::vector<std::string> &mgzy_platforms();

// Maintenance entry: reads the sensitive-resource rows of the four platform
// sheets of EXCELFILE and hands them to ravk_mgzy_format_json_file, which
// writes MGZYFILE. A workbook that cannot be opened, or a failure of the
// writer, is thrown; a sheet that cannot be read goes as no result. The
// workbook is opened and read once, its four sheet readers sharing it.
RAVK_EXPORT void generate_mgzy_json();

// What a platform sheet gave the catalogue: its rows, or no result and the
// failure that caused it (what sensitive_rows throws).
using MgzySheetReport =
    std::function<void(const std::string &platform, const std::optional<ravk::Value> &rows,
                       std::exception_ptr failure)>;

// The same, telling `report` what each sheet gave, in catalogue order,
// before the writer runs: for a maintenance command to print.
RAVK_EXPORT void generate_mgzy_json(const MgzySheetReport &report);
