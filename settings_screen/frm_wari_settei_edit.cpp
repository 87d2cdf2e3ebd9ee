// Field selection and validation, keypad, saving and defaults of the settings screen.
// Being built: each handler below is still empty.
#include "settings_screen/frm_wari_settei.h"

namespace zeko {

void frmWari_Settei::btnEdit_Click(int) {}
void frmWari_Settei::txt固定割引率と消費税_GotFocus(int) {}
void frmWari_Settei::txt固定割引率と消費税_KeyPress(int, int) {}
void frmWari_Settei::txt固定割引率と消費税_LostFocus(int) {}
void frmWari_Settei::btnEnter_Click() {}
void frmWari_Settei::btnNUM_Click(int) {}
void frmWari_Settei::btnDot_Click() {}
void frmWari_Settei::btnBackSpace_Click() {}
void frmWari_Settei::btnClear_Click() {}
void frmWari_Settei::btnCut_Click() {}
void frmWari_Settei::btnSymbol_Click() {}
void frmWari_Settei::btnUpdate_Click() {}
void frmWari_Settei::btnDefault_Click() {}

}  // namespace zeko
