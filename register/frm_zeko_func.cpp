#include "register/frm_zeko_func.h"

#include "settings/module_zeko.h"
#include "settings_screen/frm_wari_settei.h"

namespace zeko {

namespace {

constexpr const char* kGothic = "ＭＳ Ｐゴシック";

void place(rt::Control& c, rt::Rect r, double points, int tab, rt::Frame* in = nullptr) {
  c.place = r;
  c.font = points > 0 ? rt::Font{kGothic, points} : rt::Font{};
  c.tabIndex = tab;
  c.container = in;
}

}  // namespace

frmZekoFunc::frmZekoFunc(rt::Runtime& runtime, Module_Zeko& module, frmWari_Settei& settei)
    : rt::Screen(runtime, "frmZekoFunc", "ゼコ機能", {810, 1875, 7545, 6825}),
      module_(module),
      settei_(settei) {
  place(Frame5, {120, 120, 7335, 735}, 12, 37);
  place(Label4, {120, 300, 1215, 255}, 12, 38, &Frame5);
  place(txt合計金額, {1200, 240, 3015, 375}, 12, 39, &Frame5);
  place(btnCLear2, {4320, 240, 975, 375}, 12, 41, &Frame5);
  place(btnCopy, {5400, 240, 1815, 375}, 12, 40, &Frame5);
  place(Label1, {240, 1020, 1095, 255}, 12, 1);
  place(txt販売金額, {1320, 960, 2055, 375}, 12, 3);
  place(btnTax, {3480, 960, 852, 492}, 12, 13);
  place(btnWari_Settei, {4800, 960, 2415, 615}, 12, 33);
  place(Frame4, {240, 1680, 3855, 1215}, 12, 0);
  place(txt割引率, {2640, 360, 735, 615}, 12, 28, &Frame4);
  place(Label3, {3480, 720, 255, 255}, 0, 6, &Frame4);
  place(btn割引率[1], {360, 2040, 735, 615}, 12, 24);
  place(btn割引率[2], {1200, 2040, 735, 615}, 12, 25);
  place(btn割引率[3], {2040, 2040, 735, 615}, 12, 27);
  place(Frame1, {240, 3120, 3810, 1125}, 12, 4);
  place(btnUpdate, {480, 3480, 1545, 570}, 12, 29);
  place(btnCancel, {2280, 3480, 1500, 570}, 12, 30);
  place(Frame2, {240, 4440, 3855, 1215}, 12, 26);
  place(btnSetFocus1, {480, 4800, 1575, 615}, 12, 31);
  place(btnSetFocus2, {2280, 4800, 1575, 615}, 12, 32);
  place(Label2, {120, 5760, 4215, 855}, 12, 22);
  place(btnBackSpace, {4440, 1800, 975, 615}, 12, 19);
  place(btnClear, {5520, 1800, 975, 615}, 12, 20);
  place(btnCut, {6600, 1800, 615, 1335}, 10.5, 5);
  place(btnNUM[7], {4440, 2520, 615, 615}, 12, 15);
  place(btnNUM[8], {5160, 2520, 615, 615}, 12, 16);
  place(btnNUM[9], {5880, 2520, 615, 615}, 12, 17);
  place(btnNUM[4], {4440, 3240, 615, 615}, 12, 11);
  place(btnNUM[5], {5160, 3240, 615, 615}, 12, 12);
  place(btnNUM[6], {5880, 3240, 615, 615}, 12, 14);
  place(btnSymbol, {6600, 3240, 615, 615}, 10.5, 21);
  place(btnNUM[1], {4440, 3960, 615, 615}, 12, 7);
  place(btnNUM[2], {5160, 3960, 615, 615}, 12, 8);
  place(btnNUM[3], {5880, 3960, 615, 615}, 12, 10);
  place(btnEnter, {6600, 3960, 615, 1335}, 9.75, 23);
  place(btnNUM[0], {4440, 4680, 1335, 615}, 12, 9);
  place(btnDot, {5880, 4680, 615, 615}, 12, 18);
  place(Frame3, {4440, 5400, 1695, 975}, 0, 34);
  place(btnCount, {120, 240, 615, 615}, 12, 35, &Frame3);
  place(txt個数, {840, 240, 735, 615}, 12, 36, &Frame3);
  place(btnQuit, {6240, 5520, 945, 840}, 12, 2);

  Label2.foreColor = rt::Color{0, 0, 255};
  Label2.backColor = rt::Color{255, 255, 192};
  Label2.wordWrap = true;
  btnCancel.isCancel = true;
  txt合計金額.accessibleName = "合計金額";
  txt販売金額.accessibleName = "販売金額";
  txt割引率.accessibleName = "割引（％）";
  txt個数.accessibleName = "個数";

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
  for (int i = 0; i <= 9; ++i) btnNUM[i].Click = [this, i] { btnNUM_Click(i); };
  btnDot.Click = [this] { btnDot_Click(); };
  btnBackSpace.Click = [this] { btnBackSpace_Click(); };
  btnClear.Click = [this] { btnClear_Click(); };
  btnCut.Click = [this] { btnCut_Click(); };
  btnSymbol.Click = [this] { btnSymbol_Click(); };
  btnEnter.Click = [this] { btnEnter_Click(); };
  for (int k = 1; k <= 3; ++k) btn割引率[k].Click = [this, k] { btn割引率_Click(k); };
  btnTax.Click = [this] { btnTax_Click(); };
  btnUpdate.Click = [this] { btnUpdate_Click(); };
  btnCancel.Click = [this] { btnCancel_Click(); };
  btnCopy.Click = [this] { btnCopy_Click(); };
  btnCLear2.Click = [this] { btnCLear2_Click(); };
}

void frmZekoFunc::Form_Load() {
  try {
    LoadStep();
  } catch (const rt::Error& e) {
    module_.Trap(e.number(), PrefTrap::RegisterLoad, [this] { Form_Load(); });
  }
}

// Reads the file itself for the preset captions (up to nine values), then runs the loader.
void frmZekoFunc::LoadStep() {
  const std::string field = ReadLastField(runtime().files(), module_.PrefPath());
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
  // A sales text that is no number is kept as 0, which the field's own check would put there.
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

// While a preset discount is applied the discount field is disabled and cannot take the focus;
// the button then does nothing.
void frmZekoFunc::btnSetFocus2_Click() {
  if (txt割引率.enabled()) runtime().setFocus(txt割引率);
}

void frmZekoFunc::btnCount_Click() {
  runtime().setFocus(txt個数);
  txt個数.setText("0");
}

void frmZekoFunc::btnWari_Settei_Click() {
  settei_.show();
  close();
}

void frmZekoFunc::btnQuit_Click() {
  close();
}

}  // namespace zeko
