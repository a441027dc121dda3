// The real vantrel.exe, started as a user starts it from a folder holding a
// database and myloc.txt: it polls, logs this test's own connection, and
// ends on WM_CLOSE writing its settings; a second instance is turned away;
// without myloc.txt it hands over to the wizard.
#include <gtest/gtest.h>
#include <winsock.h>

#include <array>
#include <map>
#include <memory>
#include <random>

#include "GLTestWindow.h"
#include "GuiTest.h"
#include "HeldInstall.h"
#include "LocationFixture.h"
#include "RegistryValues.h"
#include "LoopbackSockets.h"
#include "ProgramRunner.h"
#include "TestPaths.h"
#include "classlib/Jpeg.h"
#include "classlib/SysUtils.h"
#include "classlib/WinHandles.h"

namespace {

const char* const Marker = "wizard-started.txt";

// Started as the wizard's stand-in (a copy named vantrelwiz.exe), this
// program leaves a marker with its command line and ends.
[[maybe_unused]] const bool Wizard = StandIn("vantrelwiz.exe", Marker);

// The program reads and writes HKEY_CURRENT_USER\Software\Vantrel of this
// Wine prefix: the key is set aside for the test and put back after it.
// Test programs that touch it take turns.
class ProgramTest : public testing::Test {
protected:
  std::string Backup = "Software\\VantrelTests\\Saved" + IntToStr(GetCurrentProcessId());
  HANDLE Turn = nullptr;
  bool Saved = false;
  std::string Dir;

  void SetUp() override {
    Turn = CreateMutexA(nullptr, FALSE, "VantrelTestsUserSettings");
    ASSERT_NE(WaitForSingleObject(Turn, 120000), WAIT_TIMEOUT);
    HKEY src;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, SettingsKey::Root, 0, KEY_READ, &src) == ERROR_SUCCESS) {
      HKEY dst;
      RegCreateKeyExA(HKEY_CURRENT_USER, Backup.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &dst,
                      nullptr);
      ASSERT_EQ(RegCopyTreeA(src, nullptr, dst), ERROR_SUCCESS);
      RegCloseKey(dst);
      RegCloseKey(src);
      Saved = true;
    }
    DeleteKeyTree(SettingsKey::Root);
    Dir = TempFolder(testing::UnitTest::GetInstance()->current_test_info()->name());
    CreateDirectoryA((Dir + "\\data").c_str(), nullptr);
    WriteLocationFixture(Dir + "\\data",
                         "1.0.0.0,1.255.255.255,FR,Paris,48.85,2.35\n"
                         "127.0.0.0,127.255.255.255,AU,Loopback Bay,-33.87,151.21\n");
    ASSERT_TRUE(PlaceBuiltProgram("vantrel.exe", Dir)) << BuiltProgram("vantrel.exe");
  }
  void TearDown() override {
    Own.reset();
    if (WinsockUp) WSACleanup();
    DeleteKeyTree(SettingsKey::Root);
    if (Saved) {
      HKEY src, dst;
      RegOpenKeyExA(HKEY_CURRENT_USER, Backup.c_str(), 0, KEY_READ, &src);
      RegCreateKeyExA(HKEY_CURRENT_USER, SettingsKey::Root, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &dst, nullptr);
      RegCopyTreeA(src, nullptr, dst);
      RegCloseKey(dst);
      RegCloseKey(src);
      DeleteKeyTree(Backup.c_str());
    }
    ReleaseMutex(Turn);
    CloseHandle(Turn);
  }
  // This test's own connection to an address of 127.0.0.0/8 other than
  // 127.0.0.1, which counts as public: the program plots and logs it. The
  // sockets close, and Winsock ends, with the test.
  std::string OwnAddress;
  std::unique_ptr<TLoopbackConnection> Own;
  bool WinsockUp = false;
  void OpenOwnConnection(int Third) {
    WSADATA wsa;
    ASSERT_EQ(WSAStartup(MAKEWORD(1, 1), &wsa), 0);
    WinsockUp = true;
    OwnAddress = "127." + IntToStr(20 + GetCurrentProcessId() % 200) + "." + IntToStr(Third) + ".7";
    Own = std::make_unique<TLoopbackConnection>();
    Own->ListenAddress = OwnAddress.c_str();
    ASSERT_TRUE(Own->Open());
  }
  void WriteHome() { WriteTextFile(Dir + "\\myloc.txt", HomeFileText); }
  std::string Program() const { return Dir + "\\vantrel.exe"; }
  // A snapshot of every frame, under one name.
  void SnapshotEveryFrame() {
    ASSERT_TRUE(WriteDwordValue(SettingsKey::V138, "SaveImages", 1));
    ASSERT_TRUE(WriteDwordValue(SettingsKey::V138, "Overwrite", 0));
    ASSERT_TRUE(WriteDwordValue(SettingsKey::V138, "SIInterval", 0));
  }
  // Every frame rewrites the snapshot. The first frames come together as
  // the window shows; after them a frame comes with each poll: two writes
  // that each follow a pause are two polls.
  int WaitForPolls(int Polls, DWORD TimeoutMs = 60000) {
    int polls = 0, writes = 0;
    DWORD lastSeen = GetTickCount();
    TFileWatch frames(Dir + "\\images\\snapshot.jpg");
    WaitFor(
        [&] {
          if (!frames.Changed()) return false;
          if (writes++ > 0 && GetTickCount() - lastSeen > 700) ++polls;
          lastSeen = GetTickCount();
          return polls == Polls;
        },
        TimeoutMs);
    return polls;
  }
};

// In a folder whose name the ANSI code page cannot spell, with an earth
// picture of the size published maps come in. The program lies in a folder
// of its own below it, where its log and table options go; it is started
// in the folder above, whose home file, database and images it uses.
TEST_F(ProgramTest, PollsLogsItsOwnConnectionAndEndsOnCloseWritingItsSettings) {
  std::wstring wide;
  const std::string foreign = ForeignFolder(Dir, wide);
  ASSERT_FALSE(foreign.empty());
  const std::string beside = foreign + "\\program";
  ASSERT_TRUE(CreateDirectoryA(beside.c_str(), nullptr));
  ASSERT_TRUE(MoveFileA((Dir + "\\data").c_str(), (foreign + "\\data").c_str()));
  ASSERT_TRUE(MoveFileA((Dir + "\\vantrel.exe").c_str(), (beside + "\\vantrel.exe").c_str()));
  Dir = foreign;
  WriteHome();
  WriteTextFile(beside + "\\myloc.txt", HomeFileText);   // the table options are saved beside a home file
  ASSERT_TRUE(WriteDwordValue(SettingsKey::Root, "Width", 420));
  ASSERT_TRUE(WriteDwordValue(SettingsKey::Root, "Height", 310));
  ASSERT_TRUE(WriteStringValue(SettingsKey::V141, "ExtOpt", "111106XXX301"));   // connection logging on
  SnapshotEveryFrame();
  // A flat-lit globe: no night side, whatever the hour of the run.
  ASSERT_TRUE(WriteFloatValue(SettingsKey::Root, "Shadow", 3.0));
  // An earth texture of blue and grey stripes, 16000 x 8000.
  WriteTextFile(Dir + "\\data\\texture.jpg", StripedJpeg(16000, 8000, 16));

  ASSERT_NO_FATAL_FAILURE(OpenOwnConnection(41));

  TProcess p(wide + L"\\program\\vantrel.exe", wide);
  ASSERT_TRUE(p.Started);
  HWND main = WindowOf(p.Id(), "TMainForm");
  ASSERT_NE(main, nullptr) << VisibleWindows(p.Id());
  RECT r;
  GetWindowRect(main, &r);
  EXPECT_EQ(r.right - r.left, 420);
  EXPECT_EQ(WaitForPolls(2), 2);
  EXPECT_FALSE(p.Ended(0));
  PostMessageA(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(p.Ended());
  EXPECT_EQ(p.ExitCode(), 0u);

  const std::string log = ReadTextFile(beside + "\\tcp.log");
  EXPECT_EQ(log.substr(0, 70),
            "IP [country]              Connection start            Connection End\r\n");
  const size_t at = log.find("\r\n" + OwnAddress + " [AU]");
  ASSERT_NE(at, std::string::npos) << log;
  const std::string line = log.substr(at + 2, log.find("\r\n", at + 2) - at - 2);
  EXPECT_EQ(line.find("Start:"), 22u) << line;
  EXPECT_EQ(line.substr(line.size() - 21), " [Program terminated]");

  EXPECT_EQ(ReadDwordValue(SettingsKey::Root, "Width"), 420u);
  EXPECT_EQ(ReadDwordValue(SettingsKey::Root, "Height"), 310u);
  DWORD size = 0;
  EXPECT_EQ(RegGetValueA(HKEY_CURRENT_USER, SettingsKey::Root, "FOV", RRF_RT_REG_BINARY, nullptr,
                         nullptr, &size),
            ERROR_SUCCESS);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(ReadTextFile(beside + "\\ana.cfg"), "1\r\n1\r\n1\r\n0\r\n0\r\n");

  // The last frame it drew: the textured globe with home, green, at its middle.
  const std::string snapshot = Dir + "\\images\\snapshot.jpg";
  ASSERT_TRUE(FileExists(snapshot));
  CopyFileA(snapshot.c_str(), "program-globe.jpg", FALSE);
  Jpeg_Initialize();
  TJPEGImage shot;
  shot.LoadFromFile(snapshot);
  TBitmap* b = shot.Bitmap();
  ASSERT_GT(b->Width(), 300);
  auto pixel = [&](int X, int Y) {
    const auto* row = static_cast<const uint8_t*>(b->ScanLine(Y));
    return std::array<int, 3>{row[3 * X + 2], row[3 * X + 1], row[3 * X]};
  };
  int home = 0, blue = 0, grey = 0;
  for (int y = b->Height() / 2 - 4; y <= b->Height() / 2 + 4; ++y)
    for (int x = b->Width() / 2 - 4; x <= b->Width() / 2 + 4; ++x) {
      const auto p = pixel(x, y);
      home += p[1] > p[0] + 80 && p[1] > p[2] + 80;
    }
  for (int y = 0; y < b->Height(); y += 3)
    for (int x = 0; x < b->Width(); x += 3) {
      const auto p = pixel(x, y);
      blue += p[2] > 60 && p[2] > 2 * p[0] + 20 && p[2] > 2 * p[1] + 20;
      grey += p[0] > 40 && std::abs(p[0] - p[1]) < 20 && std::abs(p[1] - p[2]) < 20;
    }
  EXPECT_GT(home, 3);
  EXPECT_GT(blue, 300);
  EXPECT_GT(grey, 300);
  const auto corner = pixel(1, 1);
  EXPECT_LT(corner[0] + corner[1] + corner[2], 30);   // black around the globe
}

// A log and table options that cannot be written at the end (read-only
// files, the user no administrator) are each told once: the connections
// not yet logged go beside the log under a new name.
TEST_F(ProgramTest, AtTheEndALogAndTableOptionsThatCannotBeWrittenAreTold) {
  WriteHome();
  SnapshotEveryFrame();
  ASSERT_TRUE(WriteStringValue(SettingsKey::V141, "ExtOpt", "111106XXX301"));   // connection logging on
  const std::string log = Dir + "\\tcp.log", options = Dir + "\\ana.cfg";
  WriteTextFile(log, "kept\r\n");
  WriteTextFile(options, "0\r\n0\r\n0\r\n0\r\n0\r\n");
  for (const std::string& f : {log, options}) ASSERT_TRUE(SetFileAttributesA(f.c_str(), FILE_ATTRIBUTE_READONLY));
  struct TWritableAgain {
    std::vector<std::string> Files;
    ~TWritableAgain() {
      for (const std::string& f : Files) SetFileAttributesA(f.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
  } again{{log, options}};
  ASSERT_NO_FATAL_FAILURE(OpenOwnConnection(42));

  TProcess p(Program(), Dir);
  HWND main = WindowOf(p.Id(), "TMainForm");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(WaitForPolls(2), 2);
  // Closed as Wine's taskkill closes a program: WM_CLOSE to each of its
  // top-level windows, the hidden application window too. Those that come
  // late reach the box's loop, and the box stays.
  const std::vector<HWND> windows = TopLevelWindows(p.Id());
  for (HWND w : windows) PostMessageA(w, WM_CLOSE, 0, 0);
  HWND box = WindowOf(p.Id(), "#32770");
  ASSERT_NE(box, nullptr);
  for (HWND w : windows) PostMessageA(w, WM_CLOSE, 0, 0);
  std::string text = TextOfChild(box, "Static");
  const std::string beside = " connection(s) not yet logged are written beside it, to ";
  const size_t at = text.find(beside);
  ASSERT_EQ(text.find("The connection log " + log + " cannot be written: "), 0u) << text;
  ASSERT_NE(at, std::string::npos) << text;
  const std::string aside = text.substr(at + beside.size(), text.size() - at - beside.size() - 1);
  EXPECT_EQ(aside.substr(0, log.size() + 1), log + ".");
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  HWND next = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (next = WindowOf(p.Id(), "#32770", 0)) && next != box; }))
      << "the table options are not told";
  text = TextOfChild(next, "Static");
  PostMessageA(next, WM_COMMAND, IDOK, 0);
  EXPECT_EQ(text.find("The table options cannot be saved. "), 0u) << text;
  EXPECT_NE(text.find(options), std::string::npos) << text;
  ASSERT_TRUE(p.Ended());
  const std::string written = ReadTextFile(aside);
  EXPECT_EQ(written.substr(0, 12), "IP [country]");
  EXPECT_NE(written.find("\r\n" + OwnAddress + " [AU]"), std::string::npos) << written;
  EXPECT_NE(written.find(" [Program terminated]\r\n"), std::string::npos) << written;
  EXPECT_EQ(ReadTextFile(log), "kept\r\n");
  EXPECT_EQ(ReadTextFile(options), "0\r\n0\r\n0\r\n0\r\n0\r\n");
}

// The IP-list file is read at every poll, its lines as they are: a file of
// random bytes costs a poll no more than a list of addresses, and the
// window answers its close at once.
TEST_F(ProgramTest, AnIPListOfBinaryBytesLeavesThePollsQuickAndTheCloseAnswered) {
  WriteHome();
  SnapshotEveryFrame();
  std::string bytes(5 << 20, '\0');
  std::mt19937 random(53);
  for (char& c : bytes) c = static_cast<char>(random());
  WriteTextFile(Dir + "\\binary.lst", bytes);
  ASSERT_TRUE(WriteStringValue(SettingsKey::V11, "IPList", Dir + "\\binary.lst"));
  TProcess p(Program(), Dir);
  HWND main = WindowOf(p.Id(), "TMainForm");
  ASSERT_NE(main, nullptr);
  EXPECT_EQ(WaitForPolls(2, 30000), 2) << "the polls do not end in a frame";
  const DWORD asked = GetTickCount();
  PostMessageA(main, WM_CLOSE, 0, 0);
  EXPECT_TRUE(p.Ended(5000)) << "the close was not answered";
  EXPECT_LT(GetTickCount() - asked, 5000u);
  // the frame shows home, green, at its middle
  const TCapture shot = JpegCapture(Dir + "\\images\\snapshot.jpg");
  int home = 0;
  for (int y = shot.Height / 2 - 4; y <= shot.Height / 2 + 4; ++y)
    for (int x = shot.Width / 2 - 4; x <= shot.Width / 2 + 4; ++x) {
      const uint32_t c = shot.At(x, y);   // 0x00RRGGBB
      const int r = c >> 16 & 0xFF, g = c >> 8 & 0xFF, b = c & 0xFF;
      home += g > r + 80 && g > b + 80;
    }
  EXPECT_GT(home, 3);
}

// Home coordinates off the globe are told as a home file that cannot be
// used, and home is put at 0, 0.
TEST_F(ProgramTest, AHomeOffTheGlobeIsToldWithItsLineAndValue) {
  WriteTextFile(Dir + "\\myloc.txt", "81.2.69.160\r\nGB, London\r\n99999\r\n99999\r\n0000\r\n0000\r\n");
  TProcess p(Program(), Dir);
  HWND box = WindowOf(p.Id(), "#32770");
  ASSERT_NE(box, nullptr);
  const std::string text = TextOfChild(box, "Static");
  EXPECT_NE(text.find("myloc.txt cannot be used: line 3, the longitude \"99999\", is 999.99 degrees, outside -180 "
                      "to 180.\n\nHome is placed at 0, 0 for now. Run \"vantrelwiz -h\" to set it again."),
            std::string::npos)
      << text;
  EXPECT_TRUE(WaitFor([&] { return CaptureClient(box).Count(0x000000) > 0; })) << "the box shows no text";
  SaveBmp(CaptureClient(box), "home-off-the-globe.bmp");
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  HWND main = WindowOf(p.Id(), "TMainForm");
  ASSERT_NE(main, nullptr);
  PostMessageA(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(p.Ended());
}

TEST_F(ProgramTest, AWindowStoredOffEveryScreenComesBackOnTheScreen) {
  WriteHome();
  for (const char* name : {"Left", "Top"}) ASSERT_TRUE(WriteDwordValue(SettingsKey::Root, name, 100000));
  ASSERT_TRUE(WriteDwordValue(SettingsKey::Root, "Width", 420));
  ASSERT_TRUE(WriteDwordValue(SettingsKey::Root, "Height", 310));
  TProcess p(Program(), Dir);
  HWND main = WindowOf(p.Id(), "TMainForm");
  ASSERT_NE(main, nullptr);
  RECT r, screen{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}, common;
  GetWindowRect(main, &r);
  EXPECT_TRUE(IntersectRect(&common, &r, &screen) && EqualRect(&common, &r)) << r.left << "," << r.top;
  EXPECT_EQ(r.right - r.left, 344);
  EXPECT_EQ(r.bottom - r.top, 304);
  // where the system puts a new window, not the form's own place
  HWND fresh = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, 344, 304,
                               nullptr, nullptr, nullptr, nullptr);
  RECT system{};
  GetWindowRect(fresh, &system);
  DestroyWindow(fresh);
  EXPECT_EQ(r.left, system.left);
  EXPECT_EQ(r.top, system.top);
  // its caption is drawn on the screen
  const RECT caption{r.left, r.top, r.right, r.top + GetSystemMetrics(SM_CYCAPTION)};
  EXPECT_TRUE(WaitFor([&] {
    const TCapture c = CaptureScreen(caption);
    return c.Count(0) < c.Width * c.Height / 4;
  })) << "no caption on the screen";
  SaveBmp(CaptureScreen(screen), "program-window-back-on-screen.bmp");
  PostMessageA(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(p.Ended());
  EXPECT_EQ(ReadDwordValue(SettingsKey::Root, "Left"), static_cast<DWORD>(r.left));
  EXPECT_EQ(ReadDwordValue(SettingsKey::Root, "Top"), static_cast<DWORD>(r.top));
  EXPECT_EQ(ReadDwordValue(SettingsKey::Root, "Width"), 344u);
  EXPECT_EQ(ReadDwordValue(SettingsKey::Root, "Height"), 304u);
}

TEST_F(ProgramTest, ASecondInstanceIsToldSoAndEndsLeavingTheFirstAlone) {
  WriteHome();
  TProcess first(Program(), Dir);
  HWND main = WindowOf(first.Id(), "TMainForm");
  ASSERT_NE(main, nullptr);

  TProcess second(Program(), Dir);
  HWND box = WindowOf(second.Id(), "#32770");
  ASSERT_NE(box, nullptr);
  char caption[64];
  GetWindowTextA(box, caption, sizeof caption);
  EXPECT_STREQ(caption, "Vantrel");
  EXPECT_EQ(TextOfChild(box, "Static"), "Vantrel is already running.");
  SaveBmp(CaptureClient(box), "second-instance.bmp");
  EXPECT_EQ(WindowOf(second.Id(), "TMainForm", 0), nullptr);
  PostMessageA(box, WM_COMMAND, IDOK, 0);
  ASSERT_TRUE(second.Ended());
  EXPECT_EQ(second.ExitCode(), 0u);

  EXPECT_FALSE(first.Ended(0));
  EXPECT_TRUE(IsWindow(main));
  PostMessageA(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(first.Ended());
  EXPECT_EQ(first.ExitCode(), 0u);
}

TEST_F(ProgramTest, WithoutAHomeFileTheWizardIsStartedAndNothingIsWritten) {
  ASSERT_TRUE(PlaceStandIn(Dir, "vantrelwiz.exe"));
  TProcess p(Program(), Dir);
  ASSERT_TRUE(p.Ended());
  EXPECT_EQ(p.ExitCode(), 0u);
  ASSERT_TRUE(WaitForFile(Dir + "\\" + Marker)) << "the wizard was not started";
  std::string cmd;
  ASSERT_TRUE(WaitFor([&] { return !(cmd = StandInRecord(Dir, Marker)).empty(); }));
  ASSERT_NE(cmd.find("vantrelwiz.exe"), std::string::npos) << cmd;
  EXPECT_EQ(Trim(cmd.substr(cmd.find("vantrelwiz.exe") + 14)).find_first_not_of("\""),
            std::string::npos)
      << cmd;   // no parameters
  EXPECT_FALSE(KeyExists(SettingsKey::Root));
  EXPECT_FALSE(FileExists(Dir + "\\ana.cfg"));
  EXPECT_FALSE(FileExists(Dir + "\\tcp.log"));
}

// True while a process has the file open, as the program keeps geoip.dat.
bool HeldOpen(const std::string& File) {
  TFileHandle h(CreateFileA(File.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
  return !h && GetLastError() == ERROR_SHARING_VIOLATION;
}

// An update cut short once the new geoip.dat went into data\, the other new
// files still unpacked; the user then deletes the backup folder. The next
// start finishes the update and opens the new database whole.
TEST_F(ProgramTest, AnUpdateCutShortIsFinishedAtStartThoughTheBackupFolderIsDeleted) {
  WriteHome();
  CreateDirectoryA((Dir + "\\fresh").c_str(), nullptr);
  WriteLocationFixture(Dir + "\\fresh", "2.0.0.0,2.255.255.255,DE,Berlin,52.52,13.40\n");
  TStopAtMove crash;
  crash.At = "data\\cities.dat";
  crash.OnStop = [] { throw 0; };
  TInstallResult result = TInstallResult::irFailed;
  std::string error;
  ASSERT_EQ(InstallThrough(Dir, Dir + "\\fresh", crash, result, error), "data.new");
  ASSERT_EQ(error, "cut short");
  ASSERT_TRUE(DirectoryExists(Dir + "\\data.old"));
  RemoveFolder(Dir + "\\data.old");
  TProcess p(Program(), Dir);
  HWND main = WindowOf(p.Id(), "TMainForm", 20000);
  ASSERT_NE(main, nullptr);
  for (const char* f : DatabaseFiles)
    EXPECT_EQ(ReadTextFile(Dir + "\\data\\" + f), ReadTextFile(Dir + "\\fresh\\" + f)) << f;
  EXPECT_TRUE(HeldOpen(Dir + "\\data\\geoip.dat"));
  for (const char* f : {"data.new", "data.journal"}) EXPECT_FALSE(FileExists(Dir + "\\" + f) || DirectoryExists(Dir + "\\" + f)) << f;
  PostMessageA(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(p.Ended(20000));
}

// An update of the database held between two of its moves by the wizard
// (here this process, holding the install lock): the program started then
// waits for it, says why it shows no places, and never opens the half
// changed folder. An update a crash cut short there is finished by the next
// start before the database is opened. Folders of the user's named like an
// installation's are never touched.
TEST_F(ProgramTest, AnInstallationIsNeverLoadedHalfWayAndACrashCutShortIsFinishedAtStart) {
  WriteHome();
  const std::map<std::string, std::string> mine{
      {"data.new\\notes.txt", "my notes"}, {"data.old\\geoip.dat", "older"}, {"data.old\\readme.txt", "readme"},
      {"data.ready\\geoip.dat", "g"},       {"data.ready\\cities.dat", "c"}, {"data.ready\\r.dat", "r"},
      {"data.del\\keep.txt", "keep"}};
  for (const auto& [name, bytes] : mine) {
    CreateDirectoryA((Dir + "\\" + name.substr(0, name.find('\\'))).c_str(), nullptr);
    WriteTextFile(Dir + "\\" + name, bytes);
  }
  CreateDirectoryA((Dir + "\\fresh").c_str(), nullptr);
  WriteLocationFixture(Dir + "\\fresh", "2.0.0.0,2.255.255.255,DE,Berlin,52.52,13.40\n");
  const auto update = [&](TStopAtMove& Files) {
    TInstallResult result = TInstallResult::irFailed;
    std::string error;
    EXPECT_EQ(InstallThrough(Dir, Dir + "\\fresh", Files, result, error), "data.new2") << error;
    return result == TInstallResult::irInstalled ? std::string() : error;
  };
  {
    TInstallLock wizard;
    ASSERT_TRUE(wizard.Owned());
    TStopAtMove held;
    held.At = "data\\cities.dat";
    held.OnStop = [&] {
      const DWORD began = GetTickCount();
      TProcess p(Program(), Dir);
      HWND box = WindowOf(p.Id(), "#32770", InstallLockWaitMs + 30000);
      ASSERT_NE(box, nullptr);
      EXPECT_GE(GetTickCount() - began, InstallLockWaitMs) << "the program did not wait for the wizard";
      EXPECT_EQ(TextOfChild(box, "Static").find("The location database is being installed by the Vantrel "
                                                "Database Wizard.\n\nVantrel shows the connections without"),
                0u);
      EXPECT_TRUE(WaitFor([&] { return CaptureClient(box).Count(0x000000) > 0; })) << "the box shows no text";
      SaveBmp(CaptureClient(box), "installing-box.bmp");
      EXPECT_FALSE(HeldOpen(Dir + "\\data\\geoip.dat"));
      PostMessageA(box, WM_COMMAND, IDOK, 0);
      HWND main = WindowOf(p.Id(), "TMainForm");
      ASSERT_NE(main, nullptr);
      EXPECT_FALSE(HeldOpen(Dir + "\\data\\geoip.dat"));
      PostMessageA(main, WM_CLOSE, 0, 0);
      EXPECT_TRUE(p.Ended());
    };
    EXPECT_EQ(update(held), "");
  }
  for (const char* f : DatabaseFiles) EXPECT_EQ(ReadTextFile(Dir + "\\data\\" + f), ReadTextFile(Dir + "\\fresh\\" + f));

  // The next update dies there; the old files went aside into a folder of
  // its own.
  WriteLocationFixture(Dir + "\\fresh", "3.0.0.0,3.255.255.255,IT,Rome,41.90,12.50\n");
  TStopAtMove crash;
  crash.At = "data\\cities.dat";
  crash.OnStop = [] { throw 0; };
  ASSERT_EQ(update(crash), "cut short");
  ASSERT_FALSE(WholeDatabase(Dir + "\\data"));
  TProcess p(Program(), Dir);
  HWND main = WindowOf(p.Id(), "TMainForm", 20000);
  ASSERT_NE(main, nullptr);
  for (const char* f : DatabaseFiles) EXPECT_EQ(ReadTextFile(Dir + "\\data\\" + f), ReadTextFile(Dir + "\\fresh\\" + f)) << f;
  EXPECT_TRUE(HeldOpen(Dir + "\\data\\geoip.dat"));   // the database in use is the new one
  for (const char* f : {"data.new2", "data.old2", "data.journal"}) EXPECT_FALSE(FileExists(Dir + "\\" + f) || DirectoryExists(Dir + "\\" + f)) << f;
  for (const auto& [name, bytes] : mine) EXPECT_EQ(ReadTextFile(Dir + "\\" + name), bytes) << name;
  PostMessageA(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(p.Ended(20000));

  // A record of files moving whose unpacked folder is gone (the user
  // deleted it) while data\ is whole: the start moves nothing and the
  // database in data\ is the one in use, though the record, held open
  // elsewhere, cannot be changed.
  std::string record = "Vantrel database installation\r\nphase=moving\r\nstaging=data.new2\r\nbackup=data.old2\r\n";
  for (const char* f : DatabaseFiles)
    record += std::string("move=data\\") + f + ">data.old2\\" + f + "\r\n";
  for (const char* f : DatabaseFiles)
    record += std::string("move=data.new2\\") + f + ">data\\" + f + "\r\n";
  WriteTextFile(Dir + "\\data.journal", record + "end\r\n");
  const auto installed = ReadTree(Dir + "\\data");
  TFileHandle reader(CreateFileA((Dir + "\\data.journal").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, 0, nullptr));
  TProcess again(Program(), Dir);
  main = WindowOf(again.Id(), "TMainForm", 20000);
  ASSERT_NE(main, nullptr);
  EXPECT_TRUE(HeldOpen(Dir + "\\data\\geoip.dat"));
  EXPECT_EQ(ReadTree(Dir + "\\data"), installed);
  EXPECT_FALSE(DirectoryExists(Dir + "\\data.old2"));
  PostMessageA(main, WM_CLOSE, 0, 0);
  ASSERT_TRUE(again.Ended(20000));
}

}  // namespace
