#include "settings_screen/frm_wari_settei.h"

#include "keypad/layout.h"
#include "runtime/numeric.h"
#include "settings/module_zeko.h"

namespace zeko {

namespace {

constexpr std::string_view kRegisterScreen = "frmZekoFunc";  // where 戻る goes back to

}  // namespace

frmWari_Settei::frmWari_Settei(rt::Runtime& runtime, Module_Zeko& module)
    : rt::Screen(runtime, "frmWari_Settei", "割引率/消費税設定画面", {810, 1875, 7545, 5895}),
      module_(module) {
  placeControls();
  wireEvents();
}

void frmWari_Settei::placeControls() {
  // Tab order: down the first three rows, the frame and the hint, Enter, 編集 1 to 3, the keys,
  // 戻る, the frame's buttons, and last the tax row.
  Place(lblFieldLabel[1], {255, 480, 1410, 240}, 0);
  Place(txt固定割引率と消費税[1], {1740, 360, 900, 495}, 1);
  Place(lblFieldLabel[2], {240, 1080, 1410, 240}, 2);
  Place(txt固定割引率と消費税[2], {1740, 960, 900, 435}, 3);
  Place(lblFieldLabel[3], {240, 1680, 1410, 240}, 4);
  Place(txt固定割引率と消費税[3], {1740, 1560, 900, 450}, 5);
  Place(Frame1, {120, 3000, 3450, 1695}, 6);
  Place(Label1, {240, 4920, 5175, 495}, 7, nullptr, 0);
  Place(btnEdit[1], {2760, 360, 855, 495}, 9);
  Place(btnEdit[2], {2760, 960, 855, 495}, 10);
  Place(btnEdit[3], {2760, 1560, 855, 495}, 11);
  // Tab indexes of the digits 0 to 9, then of ・, BACK, C, Cut, +/- and Enter.
  keypad.place(4200, 240, {{23, 25, 24, 22, 21, 20, 19, 18, 17, 16}, 15, 14, 13, 26, 12, 8});
  Place(btnQuit, {5880, 4920, 1065, 720}, 27);
  Place(btnDefault, {240, 960, 1335, 495}, 28, &Frame1);
  Place(btnUpdate, {240, 360, 2895, 492}, 29, &Frame1);
  Place(btnCancel, {1800, 960, 1335, 492}, 30, &Frame1);
  Place(btnEdit[4], {2760, 2280, 855, 495}, 31);
  Place(txt固定割引率と消費税[4], {1740, 2280, 900, 450}, 32);
  Place(lblFieldLabel[4], {360, 2400, 960, 240}, 33);
  // The fifth row, below the keypad and right of the frame, laid out as the tax row is. In the
  // tab order it follows 編集 3 (sharing its index, declared later): after the tax row it would
  // be where a focus handed on from the closed tax field goes.
  Place(btnEditReduced, {6120, 4080, 855, 495}, 11);
  Place(txtReducedRate, {5100, 4080, 900, 450}, 11);
  Place(lblReducedRate, {3720, 4200, 960, 240}, 11);

  for (int i = 1; i <= 4; ++i) {
    lblFieldLabel[i].alignRight = true;
    lblFieldLabel[i].autoSize = true;
    txt固定割引率と消費税[i].design().enabled = false;
    txt固定割引率と消費税[i].accessibleName = lblFieldLabel[i].caption();
    btnEdit[i].accessibleName = "編集 " + lblFieldLabel[i].caption();
  }
  lblReducedRate.alignRight = true;
  lblReducedRate.autoSize = true;
  txtReducedRate.design().enabled = false;
  txtReducedRate.accessibleName = lblReducedRate.caption();
  btnEditReduced.accessibleName = "編集 " + lblReducedRate.caption();
  Label1.foreColor = rt::Color{0, 0, 255};
  Label1.backColor = rt::Color{255, 255, 192};
  Label1.wordWrap = true;
  btnCancel.isCancel = true;
}

void frmWari_Settei::wireEvents() {
  for (int i = 1; i <= 4; ++i) {
    rt::TextBox& field = txt固定割引率と消費税[i];
    field.Change = [this, i] { txt固定割引率と消費税_Change(i); };
    field.GotFocus = [this, i] { txt固定割引率と消費税_GotFocus(i); };
    field.KeyPress = [this, i](int k) { txt固定割引率と消費税_KeyPress(i, k); };
    field.LostFocus = [this, i] { txt固定割引率と消費税_LostFocus(i); };
    btnEdit[i].Click = [this, i] { btnEdit_Click(i); };
  }
  constexpr int kReduced = kReducedField;
  txtReducedRate.Change = [this] { txt固定割引率と消費税_Change(kReduced); };
  txtReducedRate.GotFocus = [this] { txt固定割引率と消費税_GotFocus(kReduced); };
  txtReducedRate.KeyPress = [this](int k) { txt固定割引率と消費税_KeyPress(kReduced, k); };
  txtReducedRate.LostFocus = [this] { txt固定割引率と消費税_LostFocus(kReduced); };
  btnEditReduced.Click = [this] { btnEdit_Click(kReduced); };
  module_.reduced.Loaded = [this](std::int16_t percent) {
    txtReducedRate.setText(rt::IntegerToText(percent));
  };
  Load = [this] { Form_Load(); };
  module_.ValuesLoaded = [this](const auto& values) { showLoaded(values); };
  btnCancel.Click = [this] { btnCancel_Click(); };
  btnQuit.Click = [this] { btnQuit_Click(); };
  keypad.btnEnter.Click = [this] { btnEnter_Click(); };
  btnUpdate.Click = [this] { btnUpdate_Click(); };
  btnDefault.Click = [this] { btnDefault_Click(); };
}

void frmWari_Settei::Form_Load() {
  int選択フィールド = 0;
  module_.Pref_Load();
}

// Filling the fields is also what first loads this screen: its Load reads the file again inside
// this call and fills them itself before the loop goes on. A changed text leaves it edited.
void frmWari_Settei::showLoaded(const std::array<std::int16_t, 5>& values) {
  for (int j = 1; j <= 4; ++j) {
    txt固定割引率と消費税[j].setText(rt::IntegerToText(values[static_cast<std::size_t>(j)]));
  }
}

void frmWari_Settei::txt固定割引率と消費税_Change(int) {
  setEdited();
}

void frmWari_Settei::setEdited() {
  btnUpdate.setEnabled(true);
  btnCancel.setEnabled(true);
  btnQuit.setEnabled(false);
}

void frmWari_Settei::setSettled() {
  btnUpdate.setEnabled(false);
  btnCancel.setEnabled(false);
  btnQuit.setEnabled(true);
}

void frmWari_Settei::btnCancel_Click() {
  module_.Pref_Load();
  setSettled();
  for (int i = 1; i <= 4; ++i) txt固定割引率と消費税[i].setEnabled(false);
  txtReducedRate.setEnabled(false);
}

void frmWari_Settei::btnQuit_Click() {
  runtime().screen(kRegisterScreen).show();
  close();
}

}  // namespace zeko
