// Helpers shared by the application's widget tests.
#pragma once

#include "labelbox.h"

#include <testsupport.h>

#include <QStringList>
#include <QTableWidget>
#include <string>

// The log records written since the object was made.
class LogWatch {
public:
    explicit LogWatch(std::string path) : path_(std::move(path)) {
        start_ = ravktest::readFile(path_).size();
    }
    std::string since() const { return ravktest::readFile(path_).substr(start_); }
    bool has(const std::string &text) const { return since().find(text) != std::string::npos; }
    // Record texts in order, the prefix up to the caller's line number dropped.
    QStringList messages() const {
        QStringList out;
        for (const QString &line : QString::fromStdString(since()).split('\n', Qt::SkipEmptyParts))
            out << line.section(QStringLiteral("():"), 1).section(' ', 1);
        return out;
    }
    // The function column of each record, in order.
    QStringList functions() const {
        QStringList out;
        for (const QString &line : QString::fromStdString(since()).split('\n', Qt::SkipEmptyParts))
            out << line.section(QStringLiteral("():"), 0, 0).section(' ', -1);
        return out;
    }
    int count(const std::string &text) const {
        const std::string all = since();
        int n = 0;
        for (auto at = all.find(text); at != std::string::npos; at = all.find(text, at + 1))
            ++n;
        return n;
    }

private:
    std::string path_;
    std::size_t start_;
};

inline LabelBox *boxAt(QTableWidget *table, int row) {
    return qobject_cast<LabelBox *>(table->cellWidget(row, table->columnCount() - 1));
}

inline QStringList columnTexts(QTableWidget *table, int column = 0) {
    QStringList out;
    for (int r = 0; r < table->rowCount(); ++r)
        out << (table->item(r, column) ? table->item(r, column)->text() : QString());
    return out;
}

inline ravk::Value texts(std::initializer_list<const char *> items) {
    ravk::Value out = ravk::Value::array();
    for (const char *s : items)
        out.push_back(s);
    return out;
}
