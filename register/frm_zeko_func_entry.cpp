// Keypad, field checks, quantity, discount, tax and sale registration of the register screen.
// Being built: each handler below is still empty.
#include "register/frm_zeko_func.h"

namespace zeko {

void frmZekoFunc::btnNUM_Click(int) {}
void frmZekoFunc::btnDot_Click() {}
void frmZekoFunc::btnBackSpace_Click() {}
void frmZekoFunc::btnClear_Click() {}
void frmZekoFunc::btnCut_Click() {}
void frmZekoFunc::btnSymbol_Click() {}
void frmZekoFunc::txt販売金額_KeyPress(int) {}
void frmZekoFunc::txt販売金額_LostFocus() {}
void frmZekoFunc::txt販売金額_Change() {}
void frmZekoFunc::txt割引率_LostFocus() {}
void frmZekoFunc::txt割引率_Change() {}
void frmZekoFunc::txt個数_KeyPress(int) {}
void frmZekoFunc::txt個数_LostFocus() {}
void frmZekoFunc::btnEnter_Click() {}
void frmZekoFunc::txt割引率_KeyPress(int) {}
void frmZekoFunc::btn割引率_Click(int) {}
void frmZekoFunc::btnTax_Click() {}
void frmZekoFunc::btnUpdate_Click() {}
void frmZekoFunc::btnCancel_Click() {}
void frmZekoFunc::btnCopy_Click() {}
void frmZekoFunc::btnCLear2_Click() {}

}  // namespace zeko
