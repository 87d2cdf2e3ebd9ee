// Qt's own texts in Japanese (the message boxes' standard buttons, the line edit's menu), so the
// program reads as a Japanese desktop shows it whatever the operator's locale.
#pragma once

class QCoreApplication;
class QTranslator;

namespace zeko::qt {

// Installs Qt's Japanese translation (qtbase_ja.qm) from Qt's translations folder, else from a
// "translations" folder beside the program. Returns the installed translator, owned by app, or
// nullptr when neither folder has it; the message boxes then fall back to their own texts.
QTranslator* InstallJapaneseTranslations(QCoreApplication& app);

}  // namespace zeko::qt
