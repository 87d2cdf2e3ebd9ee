#include "runtime/qt/app_icon.h"

#include <QIcon>

namespace zeko::qt {

QIcon AppIcon() {
  QIcon icon(QStringLiteral(":/zeko/zeko.svg"));
  // A QIcon of a file its engine cannot read is not null, but draws nothing.
  return icon.pixmap(32).isNull() ? QIcon() : icon;
}

}  // namespace zeko::qt
