// Snapshots: every "SIInterval" seconds the frame just drawn is saved as a
// JPEG into "Savepath", under one name or numbered.
#include "classlib/Jpeg.h"
#include "viewer/NsMain.h"
#include "viewer/NsMainPoll.h"
#include "viewer/NsMainRefresh.h"
#include "viewer/NsMainSettings.h"

DWORD(WINAPI* GetTickCountProc)() = GetTickCount;

namespace {
constexpr DWORD HeldTellMs = 60000;   // pictures held back this long are told

// A time of at least a minute as the message says it.
std::string Duration(DWORD Ms) {
  const DWORD minutes = Ms / 60000;
  if (minutes < 2) return "a minute";
  if (minutes < 120) return IntToStr(static_cast<int>(minutes)) + " minutes";
  return IntToStr(static_cast<int>(minutes / 60)) + " hours";
}
}  // namespace

std::string TMainForm::SnapshotFileName() const {
  if (!Settings.Overwrite) return Settings.Savepath + "\\snapshot.jpg";
  const std::string digits = "0000" + IntToStr(PollState.SnapshotCounter);
  return Settings.Savepath + "\\snapshot." + digits.substr(digits.size() - 5) + ".jpg";
}

void TMainForm::Scene3DViewer1AfterRender(TObject*) {
  Snapshot(Scene3DViewer1->Buffer(), BorderStyle() == TFormBorderStyle::bsNone);
}

void TMainForm::GLFullScreenViewer1AfterRender(TObject*) { Snapshot(GLFullScreenViewer1->Buffer(), false); }

// Nothing while snapshots are off: the clock alone would not stop an
// interval of 0 (the full-screen viewer's handler is always assigned, and
// a failed save switches snapshots off).
void TMainForm::Snapshot(TScene3DBuffer* Source, bool OffScreen) {
  if (!Settings.SaveImages || PollState.SnapshotClock < int64_t{Settings.SIInterval} * 1000) return;
  if (!DirectoryExists(Settings.Savepath) && !CreateDirectoryA(Settings.Savepath.c_str(), nullptr))
    throw EFCreateError("Cannot create the snapshot folder " + Settings.Savepath + ": " +
                        SysErrorMessage(GetLastError()));
  PollState.SnapshotClock = 0;

  std::unique_ptr<TBitmap> picture;
  if (OffScreen) {
    // Desktop or borderless mode: the view drawn again off screen, without
    // the desktop picture behind the globe.
    auto* memory = new TGLMemoryViewer(this);
    struct TFreed {
      TGLMemoryViewer* Viewer;
      ~TFreed() { delete Viewer; }
    } freed{memory};
    memory->SetCamera(GLCamera1);
    memory->Buffer()->SetBackgroundColor(clBlack);
    memory->Buffer()->SetContextOptions({TContextOption::roDoubleBuffer});
    memory->SetWidth(Source->Width());
    memory->SetHeight(Source->Height());
    // The picture sprite as it was: shown again in desktop mode only (a
    // borderless window has none to show).
    struct TShownAgain {
      TGLHUDSprite* Sprite;
      bool Visible;
      ~TShownAgain() { Sprite->SetVisible(Visible); }
    } shown{GLHUDSprite1, GLHUDSprite1->Visible()};
    GLHUDSprite1->SetVisible(false);
    memory->Render();
    picture = memory->Buffer()->CreateSnapShotBitmap();
  } else {
    picture = Source->CreateSnapShotBitmap();
  }

  if (Settings.Timestamp)
    picture->Canvas()->TextOut(8, picture->Height() - 20, ShortDateText() + " " + LongTimeText() + " ");

  TJPEGImage jpeg;
  jpeg.SetCompressionQuality(90);
  jpeg.Assign(picture.get());
  // Written beside its name, then put in its place in one step: a viewer of
  // the picture never reads half of one. One that holds the picture open
  // without letting it be replaced costs this picture; the next interval
  // writes again, and a hold of a minute or more is told.
  const std::string file = SnapshotFileName(), draft = file + ".new";
  jpeg.SaveToFile(draft);
  if (!MoveFileExA(draft.c_str(), file.c_str(), MOVEFILE_REPLACE_EXISTING)) {
    const DWORD error = GetLastError();
    DeleteFileA(draft.c_str());
    const DWORD attributes = GetFileAttributesA(file.c_str());
    const bool held = error == ERROR_SHARING_VIOLATION || error == ERROR_LOCK_VIOLATION ||
                      (error == ERROR_ACCESS_DENIED && attributes != INVALID_FILE_ATTRIBUTES &&
                       !(attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)));
    if (!held) throw EFCreateError("Cannot create file \"" + file + "\". " + SysErrorMessage(error));
    SnapshotHeld();
    return;
  }
  PollState.SavedTicks = GetTickCountProc();
  PollState.Held = false;
  PollState.HeldTold = false;
  if (Settings.Overwrite && ++PollState.SnapshotCounter > 99999) PollState.SnapshotCounter = 0;
}

void TMainForm::SnapshotHeld() {
  const DWORD now = GetTickCountProc();
  if (!PollState.Held) {
    PollState.Held = true;
    PollState.HeldSince = now;
  }
  if (now - PollState.HeldSince < HeldTellMs || PollState.HeldTold) return;
  PollState.HeldTold = true;
  PostMessageA(Handle(), WM_SNAPSHOTSHELD, 0, 0);
}

void TMainForm::TellSnapshotsHeld() {
  // the time since the last picture saved, which may be longer than the hold
  TellUser("No snapshot has been saved for " + Duration(GetTickCountProc() - PollState.SavedTicks) +
               ": another program holds " + SnapshotFileName() +
               " open.\n\nSnapshots are saved again as soon as it lets the file go: close the picture there, or "
               "choose another folder in the options.",
           MB_OK | MB_ICONWARNING);
}
