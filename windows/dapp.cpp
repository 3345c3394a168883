#include "dapp.h"

#include "dmdi_client.h"
#include "dmdi_frame.h"
#include "claims/prenotazioni.h"
#include "program_module.h"
#include "resource_ids.h"

DApp::DApp() : TApplication(ProgramModule) {}

void DApp::InitMainWindow()
{
    auto* client = new DMDIClient;
    const stringa caption("GENERATORE ZORLANDA");
    SetMainWindow(new DMDIFrame(caption, *client));
    GetMainWindow()->AssignMenu(IDM_ZORLANDA);
    GetMainWindow()->SetIcon(GetModule(), IDI_ZORLANDA);
}

int DApp::TermInstance(int status)
{
    Prenotazioni::StopMakingRecords();
    return status;
}
