#include "register/frm_zeko_func.h"

#include "keypad/layout.h"
#include "settings/module_zeko.h"

namespace zeko {

namespace {

constexpr std::string_view kSettingsScreen = "frmWari_Settei";

}  // namespace

frmZekoFunc::frmZekoFunc(rt::Runtime& runtime, Module_Zeko& module)
    : rt::Screen(runtime, "frmZekoFunc", "ゼコ機能", {810, 1875, 7545, 6825}), module_(module) {
  placeControls();
  wireEvents();
}

void frmZekoFunc::placeControls() {
  Place(Frame5, {120, 120, 7335, 735}, 37);
  Place(Label4, {120, 300, 1215, 255}, 38, &Frame5);
  Place(txt合計金額, {1200, 240, 3015, 375}, 39, &Frame5);
  Place(btnCLear2, {4320, 240, 975, 375}, 41, &Frame5);
  Place(btnCopy, {5400, 240, 1815, 375}, 40, &Frame5);
  Place(Label1, {240, 1020, 1095, 255}, 1);
  Place(txt販売金額, {1320, 960, 2055, 375}, 3);
  Place(btnTax, {3480, 960, 852, 492}, 13);
  Place(btnWari_Settei, {4800, 960, 2415, 615}, 33);
  Place(Frame4, {240, 1680, 3855, 1215}, 0);
  Place(txt割引率, {2640, 360, 735, 615}, 28, &Frame4);
  Place(Label3, {3480, 720, 255, 255}, 6, &Frame4, 0);
  Place(btn割引率[1], {360, 2040, 735, 615}, 24);
  Place(btn割引率[2], {1200, 2040, 735, 615}, 25);
  Place(btn割引率[3], {2040, 2040, 735, 615}, 27);
  Place(Frame1, {240, 3120, 3810, 1125}, 4);
  Place(btnUpdate, {480, 3480, 1545, 570}, 29);
  Place(btnCancel, {2280, 3480, 1500, 570}, 30);
  Place(Frame2, {240, 4440, 3855, 1215}, 26);
  Place(btnSetFocus1, {480, 4800, 1575, 615}, 31);
  Place(btnSetFocus2, {2280, 4800, 1575, 615}, 32);
  Place(Label2, {120, 5760, 4215, 855}, 22);
  // Tab indexes of the digits 0 to 9, then of ・, BACK, C, Cut, +/- and Enter.
  keypad.place(4440, 1800, {{9, 7, 8, 10, 11, 12, 14, 15, 16, 17}, 18, 19, 20, 5, 21, 23});
  Place(Frame3, {4440, 5400, 1695, 975}, 34, nullptr, 0);
  Place(btnCount, {120, 240, 615, 615}, 35, &Frame3);
  Place(txt個数, {840, 240, 735, 615}, 36, &Frame3);
  Place(btnQuit, {6240, 5520, 945, 840}, 2);
  // The two added keys, in the strip left free under the quantity and the way out. 軽減 shares
  // 税込's tab index: declared later, it comes right after it in the tab order, and a focus
  // handed on from a disabled 税込 still passes it by to the key after.
  Place(btnReducedTax, {4440, 6420, 1335, 375}, 13);
  Place(btnRecord, {5880, 6420, 1305, 375}, 42);

  Label2.foreColor = rt::Color{0, 0, 255};
  Label2.backColor = rt::Color{255, 255, 192};
  Label2.wordWrap = true;
  btnCancel.isCancel = true;
  txt合計金額.accessibleName = "合計金額";
  txt販売金額.accessibleName = "販売金額";
  txt割引率.accessibleName = "割引（％）";
  txt個数.accessibleName = "個数";
  btnReducedTax.accessibleName = "軽減税率で税込";
  btnRecord.accessibleName = "売上記録を開く";
}

void frmZekoFunc::wireEvents() {
  Load = [this] { Form_Load(); };
  Activate = [this] { Form_Activate(); };
  Unload = [this] { Form_Unload(); };
  txt販売金額.GotFocus = [this] { txt販売金額_GotFocus(); };
  txt販売金額.KeyPress = [this](int k) { txt販売金額_KeyPress(k); };
  txt販売金額.LostFocus = [this] { txt販売金額_LostFocus(); };
  txt販売金額.Change = [this] { txt販売金額_Change(); };
  txt割引率.GotFocus = [this] { txt割引率_GotFocus(); };
  txt割引率.KeyPress = [this](int k) { txt割引率_KeyPress(k); };
  txt割引率.LostFocus = [this] { txt割引率_LostFocus(); };
  txt割引率.Change = [this] { txt割引率_Change(); };
  txt個数.GotFocus = [this] { txt個数_GotFocus(); };
  txt個数.KeyPress = [this](int k) { txt個数_KeyPress(k); };
  txt個数.LostFocus = [this] { txt個数_LostFocus(); };
  btnSetFocus1.Click = [this] { btnSetFocus1_Click(); };
  btnSetFocus2.Click = [this] { btnSetFocus2_Click(); };
  btnCount.Click = [this] { btnCount_Click(); };
  btnWari_Settei.Click = [this] { btnWari_Settei_Click(); };
  btnQuit.Click = [this] { btnQuit_Click(); };
  keypad.btnEnter.Click = [this] { btnEnter_Click(); };
  for (int k = 1; k <= 3; ++k) btn割引率[k].Click = [this, k] { btn割引率_Click(k); };
  btnTax.Click = [this] { btnTax_Click(); };
  btnReducedTax.Click = [this] { btnReducedTax_Click(); };
  btnRecord.Click = [this] { btnRecord_Click(); };
  btnUpdate.Click = [this] { btnUpdate_Click(); };
  btnCancel.Click = [this] { btnCancel_Click(); };
  btnCopy.Click = [this] { btnCopy_Click(); };
  btnCLear2.Click = [this] { btnCLear2_Click(); };
}

// The keys edit the current field; the quantity takes digits, BACK and C only.
KeyTarget frmZekoFunc::keypadTarget() {
  if (str現在フィールド == kSalesField) return {&txt販売金額, &flg販売金額小数点};
  if (str現在フィールド == kDiscountField) return {&txt割引率, &flg割引率小数点};
  if (str現在フィールド == kQuantityField) return {&txt個数, nullptr, true};
  return {};
}

void frmZekoFunc::Form_Load() {
  try {
    loadStep();
  } catch (const rt::Error& e) {
    module_.trap(e.number(), PrefTrap::RegisterLoad, [this] { Form_Load(); });
  }
}

// The presets' captions come from a read of its own, which takes up to nine values; the shared
// settings follow from Pref_Load.
void frmZekoFunc::loadStep() {
  const std::string field = ReadLastField(runtime().files(), module_.prefPath());
  ParsePrefField(field, int設定値);
  for (int j = 1; j <= 3; ++j) {
    btn割引率[j].setCaption(rt::IntegerToText(int設定値[static_cast<std::size_t>(j)]));
  }
  txt合計金額.setText("0");
  txt合計金額.setReadOnly(true);
  flg個数フィールド = false;
  flg割引率フィールド = false;
  module_.Pref_Load();
}

void frmZekoFunc::Form_Activate() {
  runtime().setFocus(txt販売金額);
  txt販売金額.setText(rt::MoneyToText(module_.cur販売金額));
  txt割引率.setText("0");
  txt合計金額.setText(rt::MoneyToText(tmp_合計金額));
}

void frmZekoFunc::Form_Unload() {
  tmp_合計金額 = rt::TextToMoney(txt合計金額.text());
  // A sales text that is no number is kept as 0, as the field's own check would have made it.
  const std::string& sales = txt販売金額.text();
  try {
    module_.cur販売金額 = rt::TextToMoney(sales);
  } catch (const rt::Error&) {
    module_.cur販売金額 = rt::Money{};
  }
}

void frmZekoFunc::txt販売金額_GotFocus() {
  str現在フィールド = kSalesField;
  txt個数.setText("1");
}

void frmZekoFunc::txt割引率_GotFocus() {
  str現在フィールド = kDiscountField;
}

void frmZekoFunc::txt個数_GotFocus() {
  str現在フィールド = kQuantityField;
}

void frmZekoFunc::btnSetFocus1_Click() {
  runtime().setFocus(txt販売金額);
}

// After a preset the discount field is disabled and cannot take the focus: nothing happens.
void frmZekoFunc::btnSetFocus2_Click() {
  if (txt割引率.enabled()) runtime().setFocus(txt割引率);
}

void frmZekoFunc::btnCount_Click() {
  runtime().setFocus(txt個数);
  txt個数.setText("0");
}

void frmZekoFunc::btnWari_Settei_Click() {
  runtime().screen(kSettingsScreen).show();
  close();
}

void frmZekoFunc::btnQuit_Click() {
  close();
}

// The record's window is no screen of the runtime's: the front end opens it, as it does for F2.
void frmZekoFunc::btnRecord_Click() {
  runtime().openSideWindow(*this);
}

}  // namespace zeko
