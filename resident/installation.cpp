// The install path of start-up, in its fixed order.
#include "resident/installation.h"

#include <algorithm>

#include "data/sign_on_screen.h"
#include "platform/bios/bios_data_area.h"
#include "platform/dos/dos_layout.h"
#include "platform/services/dos_calls.h"
#include "platform/services/pc_hardware.h"
#include "platform/services/vectors.h"
#include "resident/install_hooks.h"
#include "resident/refusal_beep.h"
#include "resident/resident_state.h"
#include "resident/settings.h"
#include "resident/shell.h"
#include "resident/startup.h"
#include "screen/screen_exchange.h"
#include "screen/video_state.h"

namespace kestrelon {

namespace {

constexpr ScreenPos kCursorBelowSignOn{23, 0};

void ChooseVideoSegment(Shell& shell) {
    VideoState& video = shell.video;
    Memory& memory = shell.machine.memory;
    if (video.compositeBW != kFlagSet &&
        ReadBios8(memory, BiosField::VideoMode) == ModeNumber(ShellVideoMode::Monochrome)) {
        video.videoSegment = kMonochromeVideoSegment;
        WriteBios16(memory, BiosField::CursorType, kMonoCursorShape);
        return;
    }
    video.videoSegment = kColourVideoSegment;
    WriteBios16(memory, BiosField::CursorType, kColourCursorShape);
}

// Straight into video memory, without switching the display off; with B every cell is white
// on black.
void ShowSignOnScreen(Shell& shell) {
    TextScreen image = signOnScreen;
    if (shell.video.compositeBW == kFlagSet) {
        for (size_t at = 1; at < image.size(); at += 2) {
            image[at] = kAttrMonoNormal;
        }
    }
    shell.machine.memory.WriteBlock(FarPtr{shell.video.videoSegment, 0}, image);
}

}  // namespace

bool CopyInstalled(const Machine& machine) {
    const uint16_t segment = machine.GetVector(VectorNumber(Vector::Keyboard)).segment;
    return machine.memory.Read16(FarPtr{segment, kInstallSignatureOffset}) == installSignature;
}

void InstallAndStayResident(Resident& resident, const Settings& settings, uint16_t psp) {
    Machine& machine = resident.machine;
    Shell& shell = resident.shell;
    machine.DisableInterrupts();
    const FarPtr pspTerminate{psp, dos::psp::kTerminateInstruction};
    const FarPtr pspDosEntry{psp, dos::psp::kDosEntry};

    if (CopyInstalled(machine)) {
        RefusalBeep(machine, kStartupRefusalCount);
        machine.Jump(pspTerminate);
        return;
    }

    resident.codeSegment = static_cast<uint16_t>(psp + dos::psp::kParagraphs);
    machine.memory.Write16(resident.At(kInstallSignatureOffset), installSignature);
    resident.blanking.blankingEnabled = settings.blankingEnabled;
    PlaceResidentCode(resident);
    InstallHooks(resident);

    ChooseVideoSegment(shell);
    EnsureTextMode(shell);
    ShowSignOnScreen(shell);
    SetCursorPos(shell, kCursorBelowSignOn);

    Registers& cpu = machine.cpu;
    cpu.ax.SetHigh(FunctionNumber(DosFunction::ModifyMemoryBlock));
    cpu.es = psp;
    cpu.bx = kResidentParagraphs;
    machine.FarCall(pspDosEntry);

    cpu.ax.SetHigh(FunctionNumber(DosFunction::KeepResident));
    cpu.ax.SetLow(0);
    cpu.dx = kResidentParagraphs;
    machine.Jump(pspDosEntry);
}

}  // namespace kestrelon
