/*
 * Builds the About box from its dialog resource and sets its icon.
 */
#include "app/AboutDlg.h"

#include "resources/ResourceIds.h"
#include "toolkit/Icons.h"

CAboutDlg::CAboutDlg() : Dialog(resources::kAboutDialog) {}

void CAboutDlg::OnInitDialog() { setWindowIcon(toolkit::LoadIcon(resources::kAppIcon)); }
