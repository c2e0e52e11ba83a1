// Workbook sheet reader: one named sheet of an .xlsx workbook as rows keyed
// by the values of the sheet's first row, the header row.
#pragma once

#include <ravk/values.h>
#include <xlsxreader.h>

#include <string>

class RAVK_EXPORT ExcelBase {
public:
    // Opens the workbook at once; the sheet is looked up when rows are read.
    // Throws xlsx::Error when the file cannot be read as a workbook.
    ExcelBase(const std::string &excelfile, const std::string &sheetname);
    // The same on `workbook`, opened from `excelfile` before: the reader
    // shares its reading, so several sheets take one reading of the file.
    ExcelBase(const xlsx::Workbook &workbook, const std::string &excelfile,
              const std::string &sheetname);
    virtual ~ExcelBase() = default;

    // The sheet rows: for each row from 2 to the highest used one, a map from
    // each header to the row's value in that column (the rightmost column of
    // a repeated header wins). The text "KeyError" when the workbook has no
    // sheet named `sheetname`; other reader failures (xlsx::Error) are thrown,
    // as when the headers repeated in every row exceed the reader's cap on
    // text (xlsx::Limits::textBytes).
    // Headers are keys in text form: an empty header is "", a number or
    // boolean its JSON text.
    ravk::Value excelHandle() const;

    const std::string file;
    const xlsx::Workbook wk;
    const std::string sheetname;
};
