/*
 * Builds a form for the shop's details, fills it from the file and writes it back when the
 * operator saves. The constructor makes every field, connects the signals, loads the file and
 * passes the result to showDetails, which puts the values into the fields and calls followOutput
 * to enable those the chosen output uses. On saving, accept collects the values through
 * fromFields, checks them, and closes the dialog only after the file is written. Combo boxes made
 * here carry a mark that a Qt accessibility factory looks for, so that a screen reader hears the
 * caption as their name.
 */
#include "record/qt/shop_dialog.h"

#include <QAbstractItemView>
#include <QAccessible>
#include <QAccessibleWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>
#include <utility>

#include "record/qt/widgets.h"
#include "runtime/error.h"

namespace zeko::record::qt {

namespace {

// The combo stores the enum value beside each caption, and the code finds entries by that value,
// so the order here decides only what the operator sees.
constexpr std::pair<ReceiptOutput, const char*> kOutputs[] = {
    {ReceiptOutput::Pdf, "PDF ファイル"},
    {ReceiptOutput::SystemPrinter, "システムのプリンター"},
    {ReceiptOutput::EscPosNetwork, "レシートプリンター（ネットワーク）"},
    {ReceiptOutput::EscPosDevice, "レシートプリンター（USB・シリアル）"},
};

// On Linux Qt names a combo box by its current item and leaves its caption to a relation, so a
// screen reader says "PDF ファイル" where the operator needs "出力先". These are named by their
// caption, with the item as their value; they still open their list and show its items.
constexpr char kNamedByCaption[] = "zekoNamedByCaption";

// Replaces Qt's own interface for a marked combo box. Name, value, child and actions are answered
// here; other kinds of text and other actions go to QAccessibleWidget.
class CaptionedComboAccessible : public QAccessibleWidget {
 public:
  explicit CaptionedComboAccessible(QComboBox* combo)
      : QAccessibleWidget(combo, QAccessible::ComboBox) {}
  QString text(QAccessible::Text t) const override {
    switch (t) {
      // The caption AddRow stored, without its access key. The chosen item is given apart from it,
      // as the value.
      case QAccessible::Name:
        return combo()->accessibleName();
      case QAccessible::Value:
        return combo()->currentText();
      default:
        return QAccessibleWidget::text(t);
    }
  }
  int childCount() const override { return 1; }
  // The list's view is the one child, at index 0. This must agree with childCount and
  // indexOfChild, or a screen reader walking the tree would lose its place.
  QAccessibleInterface* child(int index) const override {
    return index == 0 ? QAccessible::queryAccessibleInterface(combo()->view()) : nullptr;
  }
  int indexOfChild(const QAccessibleInterface* child) const override {
    return child && child->object() == combo()->view() ? 0 : -1;
  }
  QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }
  // Show-menu and press both open the list, so either way of activating the box works.
  void doAction(const QString& name) override {
    if (name == showMenuAction() || name == pressAction()) {
      combo()->showPopup();
    } else {
      QAccessibleWidget::doAction(name);
    }
  }

 private:
  // The constructor accepts only a QComboBox, so the static cast holds.
  QComboBox* combo() const { return static_cast<QComboBox*>(widget()); }
};

// Qt offers this factory objects of other classes too. A nullptr declines, which leaves unmarked
// combo boxes with their usual interface.
QAccessibleInterface* CaptionedCombo(const QString& className, QObject* object) {
  if (className != QLatin1String("QComboBox")) return nullptr;
  auto* combo = dynamic_cast<QComboBox*>(object);
  return combo && combo->property(kNamedByCaption).toBool() ? new CaptionedComboAccessible(combo)
                                                            : nullptr;
}

// A combo box made for a row: marked before anything may ask for its accessible interface.
QComboBox* MakeCombo() {
  // The static's initializer runs once, at the first combo made, so further combos and dialogs do
  // not install the factory again.
  static const bool installed = [] {
    QAccessible::installFactory(CaptionedCombo);
    return true;
  }();
  (void)installed;
  auto* combo = new QComboBox;
  combo->setProperty(kNamedByCaption, true);
  return combo;
}

// A label with its access key, tied to its field, and the field named for screen readers by the
// label's words.
void AddRow(QFormLayout* form, const char* caption, QWidget* field, const char* objectName) {
  auto* label = new QLabel(QString::fromUtf8(caption));
  // The label's access key moves the focus to its buddy: Alt+N goes to the field captioned
  // "店名(&N)".
  label->setBuddy(field);
  form->addRow(label, field);
  field->setObjectName(objectName);
  QString accessible = QString::fromUtf8(caption);
  // Matches an ASCII bracket pair around "&" and one character. "店名(&N)" becomes "店名", while
  // "住所・電話（1 行ずつ）(&A)" loses only "(&A)", since its full-width brackets do not match.
  static const QRegularExpression accessKey(R"(\(&.\))");
  accessible.remove(accessKey);
  field->setAccessibleName(accessible);
}

}  // namespace

ShopDialog::ShopDialog(std::filesystem::path file, QWidget* parent, Warn warn)
    : QDialog(parent), file_(std::move(file)), warn_(std::move(warn)) {
  // An empty function would throw when called, so a default is set before anything can be refused.
  if (!warn_) {
    warn_ = [](QWidget* owner, const QString& text) {
      QMessageBox::warning(owner, "店舗情報", text);
    };
  }
  setWindowTitle("店舗情報とレシート");
  auto* layout = new QVBoxLayout(this);
  problem_ = new QLabel;
  problem_->setObjectName("problem");
  problem_->setWordWrap(true);
  problem_->setStyleSheet("color: #b00020");
  // Hidden until loading finds something to tell, so it takes no room in the layout.
  problem_->hide();
  layout->addWidget(problem_);

  auto* form = new QFormLayout;
  layout->addLayout(form);
  name_ = new QLineEdit;
  AddRow(form, "店名(&N)", name_, "name");
  registration_ = new QLineEdit;
  registration_->setPlaceholderText("T1234567890123");
  AddRow(form, "登録番号(&T)", registration_, "registration");
  lines_ = new QPlainTextEdit;
  // Tab leaves for the next field instead of putting a tab character into the address.
  lines_->setTabChangesFocus(true);
  // Room for about four lines of text; more can be typed and scrolled to.
  lines_->setFixedHeight(lines_->fontMetrics().lineSpacing() * 4 + 12);
  AddRow(form, "住所・電話（1 行ずつ）(&A)", lines_, "lines");
  closing_ = new QLineEdit;
  AddRow(form, "レシート下部のメッセージ(&C)", closing_, "closing");
  output_ = MakeCombo();
  for (const auto& [output, caption] : kOutputs) {
    output_->addItem(QString::fromUtf8(caption), static_cast<int>(output));
  }
  AddRow(form, "出力先(&O)", output_, "output");
  host_ = new QLineEdit;
  host_->setPlaceholderText("192.168.1.50");
  AddRow(form, "プリンターのアドレス(&H)", host_, "host");
  port_ = new QSpinBox;
  // The range keeps the value within 16 bits, so fromFields can narrow it without loss.
  port_->setRange(1, 65535);
  AddRow(form, "ポート(&P)", port_, "port");
  device_ = new QLineEdit;
  device_->setPlaceholderText("/dev/usb/lp0");
  AddRow(form, "装置(&D)", device_, "device");
  baud_ = MakeCombo();
  baud_->addItem("変更しない（USB）", 0);
  for (const std::uint32_t speed : kSerialSpeeds) {
    baud_->addItem(QString::number(speed) + " bps", static_cast<uint>(speed));
  }
  AddRow(form, "通信速度(&B)", baud_, "baud");
  paper_ = MakeCombo();
  paper_->addItem("80 mm（48 桁）", static_cast<int>(Paper::Mm80));
  paper_->addItem("58 mm（32 桁）", static_cast<int>(Paper::Mm58));
  AddRow(form, "用紙幅(&W)", paper_, "paper");
  tenders_ = new QLineEdit;
  tenders_->setPlaceholderText(QStringLiteral("空欄ですべて（例: 現金、クレジット=カード、QR）"));
  AddRow(form, "支払方法(&J)", tenders_, "tenders");
  drawer_ = new QCheckBox("印刷後にドロワーを開く(&K)");
  drawer_->setObjectName("drawer");
  // This row has no label and does not pass through AddRow, so its accessible name is given by
  // hand, without the access key.
  drawer_->setAccessibleName("印刷後にドロワーを開く");
  form->addRow(drawer_);

  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel);
  buttons->button(QDialogButtonBox::Save)->setText("保存(&S)");
  buttons->button(QDialogButtonBox::Save)->setObjectName("save");
  buttons->button(QDialogButtonBox::Cancel)->setText("キャンセル");
  buttons->button(QDialogButtonBox::Cancel)->setObjectName("cancel");
  layout->addWidget(buttons);
  connect(buttons, &QDialogButtonBox::accepted, this, [this] { accept(); });
  connect(buttons, &QDialogButtonBox::rejected, this, [this] { reject(); });
  // Connected after the combo is filled and all fields exist: adding the first item changes the
  // current index, and followOutput would then use fields not yet made.
  connect(output_, &QComboBox::currentIndexChanged, this, [this] { followOutput(); });

  // A load that fails or finds problems does not stop the dialog. What it returned is shown in the
  // fields, with the messages above them, so the operator can correct it here.
  const ShopLoad load = LoadShopDetails(file_);
  details_ = load.details;
  QStringList said;
  // A shop not set up yet has no file: nothing to tell.
  if (load.error != 0 && load.error != rt::kFileNotFound) {
    said << ToQString(ShopFileMessage(load.error, false));
  }
  for (const std::string& p : load.problems) said << ToQString(p);
  if (!said.isEmpty()) {
    problem_->setText(said.join("\n"));
    problem_->show();
  }
  showDetails(details_);
}

// Puts the details into the fields; combo boxes are set by the value stored with each item, not by
// position.
void ShopDialog::showDetails(const ShopDetails& d) {
  name_->setText(ToQString(d.name));
  registration_->setText(ToQString(d.registration));
  QStringList lines;
  for (const std::string& line : d.lines) lines << ToQString(line);
  lines_->setPlainText(lines.join("\n"));
  closing_->setText(ToQString(d.closing));
  output_->setCurrentIndex(output_->findData(static_cast<int>(d.output)));
  host_->setText(ToQString(d.host));
  port_->setValue(d.port);
  device_->setText(ToQString(d.device));
  // findData gives -1 for a speed that is not in the list; the first entry, which leaves the speed
  // unchanged, is then selected rather than none.
  const int baud = baud_->findData(static_cast<uint>(d.baud));
  baud_->setCurrentIndex(baud < 0 ? 0 : baud);
  paper_->setCurrentIndex(paper_->findData(static_cast<int>(d.paper)));
  drawer_->setChecked(d.drawer);
  tenders_->setText(ToQString(TendersText(d)));
  // Called outright because Qt sends no signal when the index set is the one already current.
  followOutput();
}

// Enables only the fields the chosen output uses. Disabled fields keep their contents and
// fromFields still reads them, so trying another output does not lose a typed address.
void ShopDialog::followOutput() {
  const auto output = static_cast<ReceiptOutput>(output_->currentData().toInt());
  const bool network = output == ReceiptOutput::EscPosNetwork;
  const bool device = output == ReceiptOutput::EscPosDevice;
  host_->setEnabled(network);
  port_->setEnabled(network);
  device_->setEnabled(device);
  baud_->setEnabled(device);
  drawer_->setEnabled(network || device);
}

// Reads the fields back into new details and leaves details_ alone, so a refused save changes
// nothing there.
ShopDetails ShopDialog::fromFields() const {
  ShopDetails d;
  d.name = ToUtf8(name_->text().trimmed());
  d.registration = NormalizeRegistration(ToUtf8(registration_->text()));
  // Blank lines are dropped and the others trimmed: "A", an empty line and " B " give two lines,
  // "A" and "B".
  for (const QString& line : lines_->toPlainText().split('\n')) {
    if (!line.trimmed().isEmpty()) d.lines.push_back(ToUtf8(line.trimmed()));
  }
  d.closing = ToUtf8(closing_->text().trimmed());
  d.output = static_cast<ReceiptOutput>(output_->currentData().toInt());
  d.host = ToUtf8(host_->text().trimmed());
  d.port = static_cast<std::uint16_t>(port_->value());
  d.device = ToUtf8(device_->text().trimmed());
  d.baud = baud_->currentData().toUInt();
  d.paper = static_cast<Paper>(paper_->currentData().toInt());
  d.drawer = drawer_->isChecked();
  d.tenders = ParseTendersText(ToUtf8(tenders_->text()));
  return d;
}

// Saves and closes, or warns and stays open with the fields as typed. The order matters: check,
// write, then take over the details, so details_ changes only once the file holds the same.
void ShopDialog::accept() {
  const ShopDetails d = fromFields();
  registration_->setText(ToQString(d.registration));  // shown as it will be printed
  const std::vector<std::string> problems = CheckShopDetails(d);
  if (!problems.empty()) {
    QStringList text;
    for (const std::string& p : problems) text << ToQString(p);
    warn_(this, text.join("\n"));
    // An empty number does not draw the focus here. One of the wrong form is selected whole, so
    // that typing replaces it.
    if (!d.registration.empty() && !IsRegistrationNumber(d.registration)) {
      registration_->setFocus();
      registration_->selectAll();
    }
    return;
  }
  const int error = SaveShopDetails(file_, d);
  if (error != 0) {
    warn_(this, ToQString(ShopFileMessage(error, true)));
    return;
  }
  details_ = d;
  problem_->hide();
  // The base class closes the dialog with the Accepted result; the refusals above return before
  // reaching it.
  QDialog::accept();
}

}  // namespace zeko::record::qt
