// The two message-box operations and their code tables.
#include "frommain.h"

#include "faultrecord.h"
#include "modalboxes.h"

#include <journal.h>

namespace {

const char *const kWarnings[] = {
    "信息填写不全或未选择敏感资源！",
    "SE策略编译失败!",
    "未选择软件包或数据导入失败!",
    "信息填写不全! ",
    "软件名称格式有误, 请重新输入! ",
    "未导入软件包列表! ",
    "未选择操作系统平台! ",
    "未选择软件类型! ",
    "保护目录格式错误! ",
};

} // namespace

void FromMain::tipwaring(Warning msg) {
    const int code = static_cast<int>(msg);
    const int count = static_cast<int>(std::size(kWarnings));
    if (code < 1 || code > count) {
        // No caller passes such a code; an empty box would tell the user nothing.
        journal::errorlog("tipwaring: no warning text for code " + std::to_string(code));
        return;
    }
    wardenapp::modalBoxes().warning(this, QStringLiteral("警告"),
                                    QString::fromUtf8(kWarnings[code - 1]), QMessageBox::Yes);
}

void FromMain::warnAtEnd(Warning msg) noexcept {
    try {
        tipwaring(msg);
    } catch (...) {
        wardenapp::recordFault(std::current_exception());
    }
}

void FromMain::tipsuccess(int msg, const QString &info) {
    QString text = info;
    if (msg == 1)
        text = QStringLiteral("策略生成完成, 存放位置/root/%s").replace(QLatin1String("%s"), info);
    else if (msg == 2)
        text = QStringLiteral("软件包列表信息导入成功!");
    wardenapp::modalBoxes().information(this, QStringLiteral("提示"), text,
                                        QMessageBox::Yes | QMessageBox::No);
}
