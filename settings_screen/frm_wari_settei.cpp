#include "settings_screen/frm_wari_settei.h"

#include "register/frm_zeko_func.h"
#include "settings/module_zeko.h"

namespace zeko {

namespace {

constexpr const char* kGothic = "ＭＳ Ｐゴシック";

void place(rt::Control& c, rt::Rect r, int tab, rt::Frame* in = nullptr, double points = 12) {
  c.place = r;
  c.font = points > 0 ? rt::Font{kGothic, points} : rt::Font{};
  c.tabIndex = tab;
  c.container = in;
}

}  // namespace

frmWari_Settei::frmWari_Settei(rt::Runtime& runtime, Module_Zeko& module)
    : rt::Screen(runtime, "frmWari_Settei", "割引率/消費税設定画面", {810, 1875, 7545, 5895}),
      module_(module) {
  // Tab order: label 1, field 1, label 2, field 2, label 3, field 3, Frame1, Label1, Enter,
  // 編集 1 to 3, the keypad, 戻る, デフォルト, 変更確定, キャンセル, 編集 4, field 4, label 4.
  place(lblFieldLabel[1], {255, 480, 1410, 240}, 0);
  place(txt固定割引率と消費税[1], {1740, 360, 900, 495}, 1);
  place(lblFieldLabel[2], {240, 1080, 1410, 240}, 2);
  place(txt固定割引率と消費税[2], {1740, 960, 900, 435}, 3);
  place(lblFieldLabel[3], {240, 1680, 1410, 240}, 4);
  place(txt固定割引率と消費税[3], {1740, 1560, 900, 450}, 5);
  place(Frame1, {120, 3000, 3450, 1695}, 6);
  place(Label1, {240, 4920, 5175, 495}, 7, nullptr, 0);
  place(btnEnter, {6360, 2400, 615, 1335}, 8, nullptr, 9.75);
  place(btnEdit[1], {2760, 360, 855, 495}, 9);
  place(btnEdit[2], {2760, 960, 855, 495}, 10);
  place(btnEdit[3], {2760, 1560, 855, 495}, 11);
  place(btnSymbol, {6360, 1680, 615, 615}, 12, nullptr, 10.5);
  place(btnClear, {5280, 240, 975, 615}, 13);
  place(btnBackSpace, {4200, 240, 975, 615}, 14);
  place(btnDot, {5640, 3120, 615, 615}, 15);
  place(btnNUM[9], {5640, 960, 615, 615}, 16);
  place(btnNUM[8], {4920, 960, 615, 615}, 17);
  place(btnNUM[7], {4200, 960, 615, 615}, 18);
  place(btnNUM[6], {5640, 1680, 615, 615}, 19);
  place(btnNUM[5], {4920, 1680, 615, 615}, 20);
  place(btnNUM[4], {4200, 1680, 615, 615}, 21);
  place(btnNUM[3], {5640, 2400, 615, 615}, 22);
  place(btnNUM[0], {4200, 3120, 1335, 615}, 23);
  place(btnNUM[2], {4920, 2400, 615, 615}, 24);
  place(btnNUM[1], {4200, 2400, 615, 615}, 25);
  place(btnCut, {6360, 240, 615, 1335}, 26, nullptr, 10.5);
  place(btnQuit, {5880, 4920, 1065, 720}, 27);
  place(btnDefault, {240, 960, 1335, 495}, 28, &Frame1);
  place(btnUpdate, {240, 360, 2895, 492}, 29, &Frame1);
  place(btnCancel, {1800, 960, 1335, 492}, 30, &Frame1);
  place(btnEdit[4], {2760, 2280, 855, 495}, 31);
  place(txt固定割引率と消費税[4], {1740, 2280, 900, 450}, 32);
  place(lblFieldLabel[4], {360, 2400, 960, 240}, 33);

  for (int i = 1; i <= 4; ++i) {
    lblFieldLabel[i].alignRight = true;
    lblFieldLabel[i].autoSize = true;
    rt::TextBox& field = txt固定割引率と消費税[i];
    field.design().enabled = false;
    field.accessibleName = lblFieldLabel[i].caption();
    field.Change = [this, i] { txt固定割引率と消費税_Change(i); };
    field.GotFocus = [this, i] { txt固定割引率と消費税_GotFocus(i); };
    field.KeyPress = [this, i](int k) { txt固定割引率と消費税_KeyPress(i, k); };
    field.LostFocus = [this, i] { txt固定割引率と消費税_LostFocus(i); };
    btnEdit[i].Click = [this, i] { btnEdit_Click(i); };
    btnEdit[i].accessibleName = "編集 " + lblFieldLabel[i].caption();
  }
  Label1.foreColor = rt::Color{0, 0, 255};
  Label1.backColor = rt::Color{255, 255, 192};
  Label1.wordWrap = true;
  btnCancel.isCancel = true;

  Load = [this] { Form_Load(); };
  btnCancel.Click = [this] { btnCancel_Click(); };
  btnQuit.Click = [this] { btnQuit_Click(); };
  btnEnter.Click = [this] { btnEnter_Click(); };
  for (int i = 0; i <= 9; ++i) btnNUM[i].Click = [this, i] { btnNUM_Click(i); };
  btnDot.Click = [this] { btnDot_Click(); };
  btnBackSpace.Click = [this] { btnBackSpace_Click(); };
  btnClear.Click = [this] { btnClear_Click(); };
  btnCut.Click = [this] { btnCut_Click(); };
  btnSymbol.Click = [this] { btnSymbol_Click(); };
  btnUpdate.Click = [this] { btnUpdate_Click(); };
  btnDefault.Click = [this] { btnDefault_Click(); };
}

void frmWari_Settei::Form_Load() {
  int選択フィールド = 0;
  module_.Pref_Load();
}

void frmWari_Settei::txt固定割引率と消費税_Change(int) {
  SetEdited();
}

void frmWari_Settei::SetEdited() {
  btnUpdate.setEnabled(true);
  btnCancel.setEnabled(true);
  btnQuit.setEnabled(false);
}

void frmWari_Settei::SetSettled() {
  btnUpdate.setEnabled(false);
  btnCancel.setEnabled(false);
  btnQuit.setEnabled(true);
}

void frmWari_Settei::btnCancel_Click() {
  module_.Pref_Load();
  SetSettled();
  for (int i = 1; i <= 4; ++i) txt固定割引率と消費税[i].setEnabled(false);
}

void frmWari_Settei::btnQuit_Click() {
  zekoFunc_->show();
  close();
}

}  // namespace zeko
