// The home-location file's coordinate codes, the city folding, the mirror
// table and the public-address discovery of the wizard's window unit; the
// database folders as a crash leaves them and what the next start makes of
// them.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "TestPaths.h"
#include "classlib/SysUtils.h"
#include "classlib/WinHandles.h"
#include "monitor/DatabaseInstall.h"
#include "wizard/Unit1.h"

namespace {

// Every degree, minute and second on both sides reads back, by the rule
// both programs read the file with, as the value the code was made from:
// D + x/100 with x the hundredths the file's constants give.
TEST(CoordinateCodes, EveryValueRoundTripsOnBothSides) {
  double worstPart = 0, worstTrue = 0;
  for (int d = 0; d <= 180; ++d)
    for (int m = 0; m < 60; ++m)
      for (int s = 0; s < 60; ++s) {
        const float x = static_cast<float>((static_cast<long double>(s) * 0.016666L + m) * 1.6666L);
        for (bool negative : {false, true}) {
          const TCoordinateCode c = CoordinateCode(d, m, s, negative);
          const double sign = negative ? -1 : 1;
          const double read = CoordinateValue(c.Code, c.Digits);
          worstPart = std::max(worstPart, std::fabs(read - sign * (d + static_cast<double>(x) / 100)));
          worstTrue = std::max(worstTrue, std::fabs(read - sign * (d + m / 60.0 + s / 3600.0)));
          if (negative) {
            ASSERT_EQ(c.Code[0], '-');
          }
          ASSERT_TRUE(c.Digits.empty() || c.Digits.size() == 4) << d << " " << m << " " << s;
        }
      }
  EXPECT_LT(worstPart, 1e-5);
  EXPECT_LT(worstTrue, 5e-4);   // the file's constants are not quite 1/60 and 5/3
}

TEST(CoordinateCodes, TheFilesKnownLines) {
  TCoordinateCode c = CoordinateCode(12, 30, 0, false);
  EXPECT_EQ(c.Code, "1249");
  EXPECT_EQ(c.Digits, "9980");
  c = CoordinateCode(12, 30, 0, true);
  EXPECT_EQ(c.Code, "-1249");
  EXPECT_EQ(c.Digits, "9980");
  EXPECT_NEAR(CoordinateValue(c.Code, c.Digits), -12.49998, 1e-6);   // not -12.48
  c = CoordinateCode(0, 0, 0, false);
  EXPECT_EQ(c.Code, "000");
  EXPECT_EQ(c.Digits, "");
  c = CoordinateCode(0, 7, 0, true);
  EXPECT_EQ(c.Code, "-011");
  EXPECT_NEAR(CoordinateValue(c.Code, c.Digits), -0.116662, 2e-6);
  // A fraction whose general form is short or an exponent: four decimals.
  c = CoordinateCode(5, 0, 30, false);   // x = 0.8332999...
  EXPECT_EQ(c.Digits.size(), 4u);
}

TEST(CityFolding, WindowsCodePageLettersBecomeAscii) {
  EXPECT_EQ(FoldCity("Z\xFCrich", "CH"), "Zurich");
  EXPECT_EQ(FoldCity("M\xFCnchen Stra\xDF" "e", "DE"), "Munchen Strasse");
  EXPECT_EQ(FoldCity("\xA3\xF3" "d\x9F", "PL"), "Lodz");
  EXPECT_EQ(FoldCity("\xE6", "PL"), "c");   // Polish c with acute
  EXPECT_EQ(FoldCity("\xE6", "FR"), "e");
  EXPECT_EQ(FoldCity("\xC6", "PL"), "C");
  EXPECT_EQ(FoldCity("\xC6", "DK"), "E");
  // The two-byte sequences go before their single first bytes.
  EXPECT_EQ(FoldCity("K\xC4\xB1r", "TR"), "Kir");
  EXPECT_EQ(FoldCity("A\xCC\xA7" "B\xCC", "TR"), "ABE");
  EXPECT_EQ(FoldCity("S\xE3o Paulo", "BR"), "Sao Paulo");
}

TEST(MirrorTable, StoredHostsUnscrambleAndStandInsRepeat) {
  EXPECT_EQ(UnscrambleHost("elpmaxe.lertnav.sr$rrim.10bd"), "db01.mirrors.vantrel.example");
  EXPECT_EQ(UnscrambleHost(StoredMirror(1)), "db01.mirrors.vantrel.example");
  EXPECT_EQ(StoredMirror(18), StoredMirror(1));
  EXPECT_EQ(StoredMirror(34), StoredMirror(17));
  EXPECT_NE(StoredMirror(2), StoredMirror(1));
  EXPECT_EQ(UpdateInfoURL(), "http://update.vantrel.example/dbv.txt");
  SetEnvironmentVariableA("VANTRELWIZ_MIRRORS", "127.0.0.1:5001;127.0.0.1:5002");
  EXPECT_EQ(UnscrambleHost(StoredMirror(1)), "127.0.0.1:5001");
  EXPECT_EQ(UnscrambleHost(StoredMirror(2)), "127.0.0.1:5002");
  EXPECT_EQ(UnscrambleHost(StoredMirror(3)), "127.0.0.1:5001");
  EXPECT_EQ(UnscrambleHost(StoredMirror(20)), UnscrambleHost(StoredMirror(3)));
  SetEnvironmentVariableA("VANTRELWIZ_MIRRORS", nullptr);
}

std::string EchoPage;
HRESULT WINAPI FakeDownload(LPUNKNOWN, LPCSTR, LPCSTR File, DWORD, LPBINDSTATUSCALLBACK) {
  if (EchoPage == "<fail>") return E_FAIL;
  WriteTextFile(File, EchoPage);
  return S_OK;
}

TEST(PublicAddress, EchoPageIsReadDefensively) {
  WizardDownloadToFile = FakeDownload;
  EchoPage = "<html>Your IP Address: 81.2.69.160</html>";
  EXPECT_EQ(GetExternalIP(), "81.2.69.160");
  EXPECT_EQ(ReadTextFile("externalip.txt"), EchoPage);   // kept
  for (const char* page : {"", "x", "<html>no marker here at all, but 1.2.3.4 is in the text</html>",
                           "IP Address: ", "IP Address: 1", "IP Address: 999.1.1.1", "<fail>"}) {
    EchoPage = page;
    EXPECT_EQ(GetExternalIP(), "") << page;
  }
  WizardDownloadToFile = URLDownloadToFileA;
}

TEST(PublicAddress, LastPublicLocalAddressWins) {
  EXPECT_FALSE(IsPublicAddress("127.0.0.1"));
  EXPECT_FALSE(IsPublicAddress("10.1.2.3"));
  EXPECT_FALSE(IsPublicAddress("172.16.0.1"));
  EXPECT_FALSE(IsPublicAddress("172.31.255.255"));
  EXPECT_TRUE(IsPublicAddress("172.32.0.1"));
  EXPECT_FALSE(IsPublicAddress("169.254.9.9"));
  EXPECT_FALSE(IsPublicAddress("192.168.0.10"));
  EXPECT_TRUE(IsPublicAddress("127.0.0.2"));
  EXPECT_FALSE(IsPublicAddress("not an address"));
  SetEnvironmentVariableA("VANTRELWIZ_LOCAL_ADDRESSES", "10.0.0.1,81.2.69.160,192.168.1.1,203.0.113.5");
  EXPECT_EQ(GetLocalIPList().size(), 4u);
  SetEnvironmentVariableA("VANTRELWIZ_LOCAL_ADDRESSES", nullptr);
}

TEST(HomeFile, IsReplacedWholeOrNotAtAll) {
  const std::string dir = TempFolder("home");
  const std::string file = dir + "\\myloc.txt";
  WriteTextFile(file, "old\r\n");
  TStringList lines;
  lines.Add("81.2.69.160");
  lines.Add("GB, London");
  SaveLinesReplacing(lines, file);
  EXPECT_EQ(ReadTextFile(file), "81.2.69.160\r\nGB, London\r\n");
  EXPECT_FALSE(FileExists(file + ".new"));
  // A file that cannot be replaced (a folder of that name) keeps nothing new.
  CreateDirectoryA((dir + "\\busy").c_str(), nullptr);
  EXPECT_THROW(SaveLinesReplacing(lines, dir + "\\busy"), Exception);
  EXPECT_FALSE(FileExists(dir + "\\busy.new"));
}

using TTree = std::map<std::string, std::string>;

// Files, and folders: names ending in "\\".
void Lay(const TTree& Files) {
  for (auto& [name, bytes] : Files) {
    for (size_t at = name.find('\\'); at != std::string::npos; at = name.find('\\', at + 1))
      CreateDirectoryA(name.substr(0, at).c_str(), nullptr);
    if (name.back() != '\\') WriteTextFile(name, bytes);
  }
}

TTree With(TTree A, const TTree& B) {
  A.insert(B.begin(), B.end());
  return A;
}

const TTree OldDb{{"data\\geoip.dat", "old-g"}, {"data\\cities.dat", "old-c"}, {"data\\r.dat", "old-r"}};
const TTree NewDb{{"data\\geoip.dat", "new-g"}, {"data\\cities.dat", "new-c"}, {"data\\r.dat", "new-r"}};
// The user's own: the earth texture and a folder in data\, and folders
// beside it named as an installation might name its own.
const TTree Mine{{"data\\texture.jpg", "texture"},     {"data\\mine\\notes.txt", "notes"},
                 {"data.new\\notes.txt", "my notes"},  {"data.old\\geoip.dat", "older-g"},
                 {"data.old\\cities.dat", "older-c"},  {"data.old\\r.dat", "older-r"},
                 {"data.old\\readme.txt", "readme"},   {"data.ready\\geoip.dat", "ready-g"},
                 {"data.ready\\cities.dat", "ready-c"}, {"data.ready\\r.dat", "ready-r"},
                 {"data.del\\keep.txt", "keep"}};

// Runs in a fresh folder of its own, and goes back.
class TInFolder {
 public:
  explicit TInFolder(const std::string& Name) {
    GetCurrentDirectoryA(MAX_PATH, FHome);
    SetCurrentDirectoryA(TempFolder(Name).c_str());
  }
  ~TInFolder() { SetCurrentDirectoryA(FHome); }

 private:
  char FHome[MAX_PATH];
};

// An installation's record as it lies on disk; without an id, as an
// earlier version wrote it.
void Record(const std::string& Phase, const std::string& Staging, const std::string& Backup,
            const std::vector<std::string>& Moves = {}, const std::string& Id = "",
            const std::string& File = JournalFile) {
  std::string t = "Vantrel database installation\r\n" + (Id.empty() ? "" : "id=" + Id + "\r\n") + "phase=" + Phase +
                  "\r\nstaging=" + Staging + "\r\nbackup=" + Backup + "\r\n";
  for (const std::string& m : Moves) t += "move=" + m + "\r\n";
  WriteTextFile(File, t + "end\r\n");
}

// The mark an installation leaves in each folder it made.
void Mark(const std::string& Folder, const std::string& Id) {
  CreateDirectoryA(Folder.c_str(), nullptr);
  WriteTextFile(Folder + "\\vantrel.install", Id);
}

void Writable(const std::string& Dir) {
  for (const auto& [name, bytes] : ReadTree(Dir)) SetFileAttributesA((Dir + "\\" + name).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// With no record nothing is recovered, whatever the folders beside the
// data folder hold: a whole database beside a whole one, or beside a data\ without one.
// A record that cannot be followed (hostile, or empty) is set aside and
// nothing else is touched. A folder is removed only while it carries the
// record's mark; a record whose new files are gone takes back what moved,
// and a whole draft left alone by a rename cut in two is followed.
TEST(DatabaseRecovery, OnlyWhatTheRecordNamesIsTouched) {
  for (const TTree& before : {With(Mine, OldDb), With(Mine, {{"data\\geoip.dat", "old-g"}})}) {
    TInFolder in("user");
    Lay(before);
    EXPECT_TRUE(RecoverDatabase());
    EXPECT_TRUE(DatabaseSettled());
    EXPECT_EQ(ReadTree("."), before);
  }
  for (const auto& [staging, move] : {std::pair{"..\\user", "data.new\\geoip.dat>data\\geoip.dat"},
                                      std::pair{"data.new2", "data\\texture.jpg>data.old2\\texture.jpg"},
                                      std::pair{"data.new2", "data.new2\\geoip.dat>data\\cities.dat"},
                                      std::pair{"data.new2", "data.new2\\geoip.dat>data\\geoip.dat|5|0123456789abcdef|"},
                                      std::pair{"data.new2", "data.new2\\geoip.dat>data\\geoip.dat|5|xyz"},
                                      std::pair{"data.new2", "data.new2\\geoip.dat>data\\geoip.dat|x|0123456789abcdef"},
                                      std::pair{"data..", ""}, std::pair{"data. ", ""}, std::pair{"data.new.", ""},
                                      std::pair{"data.old2", ""}, std::pair{"", "*"}}) {
    TInFolder in("hostile");
    Lay(With(Mine, OldDb));
    if (std::string(move) == "*") WriteTextFile(JournalFile, "");
    else Record("moving", staging, "data.old2", *move ? std::vector<std::string>{move} : std::vector<std::string>{}, "1d");
    const std::string record = ReadTextFile(JournalFile);
    std::string why;
    EXPECT_TRUE(RecoverDatabase(why)) << staging << " " << why;
    EXPECT_EQ(ReadTree("."), With(Mine, With(OldDb, {{"data.journal.bad", record}}))) << staging << " " << move;
  }
  {
    // A folder of the user's a record names: with no mark in it, or by a
    // record of an earlier version, it is never removed, nor a database in
    // it installed.
    TInFolder in("claim");
    const TTree before = With(Mine, With(OldDb, {{"data.mine\\notes.txt", "notes"}}));
    for (const char* id : {"", "7e"}) {
      Lay(before);
      Record("unpacking", "data.mine", "", {}, id);
      EXPECT_TRUE(RecoverDatabase());
      EXPECT_EQ(ReadTree("."), before) << id;
    }
    const TTree theirs = With(before, {{"data.mine\\geoip.dat", "their-g"}, {"data.mine\\cities.dat", "their-c"},
                                       {"data.mine\\r.dat", "their-r"}});
    Lay(theirs);
    Record("unpacking", "data.mine", "", {}, "7e");
    std::string error;
    EXPECT_EQ(InstallDatabase(error), TInstallResult::irFailed);
    EXPECT_EQ(ReadTree("."), With(theirs, {{JournalFile, ReadTextFile(JournalFile)}}));
    // One the installation made, its mark cut short (empty, part of the id,
    // or zeros the system allocated) by a crash or a full disk, goes; one
    // whose mark is a folder stays.
    for (const std::string& mark : {std::string(), std::string("7"), std::string("7\0", 2)}) {
      Mark("data.new2", mark);
      Record("unpacking", "data.new2", "", {}, "7e");
      EXPECT_TRUE(RecoverDatabase());
      EXPECT_FALSE(DirectoryExists("data.new2")) << mark.size();
    }
    Lay({{"data.new2\\vantrel.install\\", ""}});
    Record("unpacking", "data.new2", "", {}, "7e");
    EXPECT_TRUE(RecoverDatabase());
    EXPECT_TRUE(DirectoryExists("data.new2\\vantrel.install"));
    // An empty mark beside a file of the user's: not cut short there, kept.
    RemoveFolder("data.new2");
    Lay({{"data.new2\\notes.txt", "mine"}});
    Mark("data.new2", "");
    Record("unpacking", "data.new2", "", {}, "7e");
    EXPECT_TRUE(RecoverDatabase());
    EXPECT_EQ(ReadTextFile("data.new2\\notes.txt"), "mine");
  }
  {
    // The new files gone while the installed ones are in data\: nothing moves.
    TInFolder in("gone");
    const std::vector<std::string> moves{
        "data\\geoip.dat>data.old2\\geoip.dat",    "data\\cities.dat>data.old2\\cities.dat",
        "data\\r.dat>data.old2\\r.dat",            "data.new2\\geoip.dat>data\\geoip.dat",
        "data.new2\\cities.dat>data\\cities.dat", "data.new2\\r.dat>data\\r.dat"};
    for (const char* id : {"", "5a"}) {
      Lay(With(Mine, OldDb));
      if (*id) Mark("data.old2", id);
      Record("moving", "data.new2", "data.old2", moves, id);
      EXPECT_TRUE(DatabaseSettled());
      EXPECT_TRUE(RecoverDatabase());
      EXPECT_EQ(ReadTree("."), With(Mine, OldDb));
      EXPECT_FALSE(DirectoryExists("data.old2") || FileExists(JournalFile)) << id;
    }
    // A record whose moves take r.dat aside and bring no new one: nothing
    // of the new database goes in.
    Lay(With(Mine, With(OldDb, {{"data.new2\\geoip.dat", "new-g"}, {"data.new2\\cities.dat", "new-c"},
                                {"data.new2\\r.dat", "new-r"}})));
    Mark("data.new2", "5b");
    Record("moving", "data.new2", "data.old2", std::vector<std::string>(moves.begin(), moves.end() - 1), "5b");
    EXPECT_TRUE(RecoverDatabase());
    EXPECT_EQ(ReadTree("."), With(Mine, OldDb));
    // A backup that cannot go yet (a file of it held open): the unpacked
    // folder, gone, is struck from the record at once.
    TInFolder held("held");
    Lay(With(NewDb, {{"data.old2\\geoip.dat", "old-g"}, {"data.new2\\readme.txt", "archive's own"}}));
    Mark("data.new2", "d4");
    Mark("data.old2", "d4");
    Record("finishing", "data.new2", "data.old2", {}, "d4");
    {
      TFileHandle open(CreateFileA("data.old2\\geoip.dat", GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
      EXPECT_FALSE(RecoverDatabase());
    }
    EXPECT_FALSE(DirectoryExists("data.new2"));
    EXPECT_EQ(ReadTextFile(JournalFile).find("data.new2"), std::string::npos) << ReadTextFile(JournalFile);
    EXPECT_TRUE(RecoverDatabase());
    EXPECT_EQ(ReadTree("."), NewDb);
    // A mark held by another program: the folder waits in the record for a
    // start that can read it, given up or not.
    Lay({{"data.new2\\readme.txt", "archive's own"}});
    Mark("data.new2", "d4");
    Record("unpacking", "data.new2", "", {}, "d4");
    {
      TFileHandle open(CreateFileA("data.new2\\vantrel.install", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
      EXPECT_FALSE(RecoverDatabase());
      AbandonInstall();
    }
    EXPECT_TRUE(RecoverDatabase());
    EXPECT_EQ(ReadTree("."), NewDb);
    // Installed files gone from data\ before they moved aside: nothing of
    // them to keep, and the new database goes in.
    TInFolder lost("lost");
    Lay(With(Mine, {{"data\\geoip.dat", "old-g"}, {"data.new2\\geoip.dat", "new-g"},
                    {"data.new2\\cities.dat", "new-c"}, {"data.new2\\r.dat", "new-r"}}));
    Mark("data.new2", "c3");
    Record("moving", "data.new2", "data.old2", moves, "c3");
    EXPECT_TRUE(RecoverDatabase());
    EXPECT_EQ(ReadTree("."), With(Mine, NewDb));
    // A first installation by an earlier version's record (no sizes, no
    // sums), cut short once geoip.dat went in: the rest follows it.
    TInFolder first("first");
    Lay(With(Mine, {{"data\\geoip.dat", "new-g"}, {"data.new2\\cities.dat", "new-c"}, {"data.new2\\r.dat", "new-r"}}));
    Mark("data.new2", "c4");
    Record("moving", "data.new2", "", std::vector<std::string>(moves.begin() + 3, moves.end()), "c4");
    EXPECT_TRUE(RecoverDatabase());
    EXPECT_EQ(ReadTree("."), With(Mine, NewDb));
    // Every new file in data\ and the record not yet moved on (a full disk
    // refuses it): data\ is settled, and a program opens it.
    TInFolder full("full");
    Lay(With(NewDb, {{"data.old2\\geoip.dat", "old-g"}, {"data.old2\\cities.dat", "old-c"},
                     {"data.old2\\r.dat", "old-r"}}));
    Mark("data.old2", "e5");
    Record("moving", "data.new2", "data.old2", moves, "e5");
    EXPECT_TRUE(DatabaseSettled());
  }
  // An undo of an earlier version's record, found as a draft alone: the
  // folders it names are left, emptied of the database.
  TInFolder in("undo");
  Lay(With(Mine, {{"data\\geoip.dat", "in the way"}, {"data\\cities.dat", "old-c"}, {"data\\r.dat", "old-r"},
                  {"data.new2\\geoip.dat", "new-g"}, {"data.old2\\geoip.dat", "old-g"}}));
  Record("undoing", "data.new2", "data.old2",
         {"data\\geoip.dat>data.old2\\geoip.dat", "data.new2\\geoip.dat>data\\geoip.dat"}, "", "data.journal.new");
  EXPECT_TRUE(RecoverDatabase());
  EXPECT_EQ(ReadTree("."), With(Mine, With(OldDb, {{"data.new2\\geoip.dat", "new-g"}})));
  EXPECT_TRUE(DirectoryExists("data.old2"));
  for (const char* f : {JournalFile, "data.journal.new"}) EXPECT_FALSE(FileExists(f)) << f;
}

// The backup folder, or a folder inside it, that is a link the user put
// there is removed as a link, never entered: what it points to keeps what
// it holds.
TEST(DatabaseRecovery, LinksInTheInstallationsFoldersKeepTheirTargets) {
  char home[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, home);
  ASSERT_TRUE(FileExists("links\\data.old\\maps\\link\\keep.txt")) << "prepare makes the link";
  SetCurrentDirectoryA("links");
  Lay(With(NewDb, {{"data.old\\geoip.dat", "old-g"}}));
  Record("finishing", "data.new", "data.old");
  // The link itself goes where the system lets it (Wine keeps a host link
  // to a folder): then the recovery says so, and data\ is whole meanwhile.
  std::string why;
  if (!RecoverDatabase(why)) {
    EXPECT_NE(why.find("data.old\\maps\\link cannot be deleted"), std::string::npos) << why;
  }
  EXPECT_TRUE(DatabaseSettled());
  EXPECT_EQ(ReadTextFile("outside\\keep.txt"), "keep\n");
  EXPECT_EQ(ReadTree("data"), (TTree{{"geoip.dat", "new-g"}, {"cities.dat", "new-c"}, {"r.dat", "new-r"}}));

  ASSERT_TRUE(FileExists("..\\junction\\data.old\\keep.txt")) << "prepare makes the link";
  SetCurrentDirectoryA("..\\junction");
  Lay(NewDb);
  Record("finishing", "data.new", "data.old");
  RecoverDatabase();   // the link itself goes where the system lets it
  EXPECT_EQ(ReadTextFile("target\\keep.txt"), "keep\n");
  EXPECT_EQ(ReadTextFile("target\\geoip.dat"), "target-g\n");
  EXPECT_EQ(ReadTextFile("data\\geoip.dat"), "new-g");
  SetCurrentDirectoryA(home);
}

// Stands for the file system under an installation: stops it at its N-th
// file operation as a crash would, fails one as a file held by another
// program does (a virus scanner, the main program), and logs what was done.
struct TCrash {};
class TCrashingFiles : public TInstallFiles {
 public:
  int CrashAt = 0;   // 0: never
  bool Tear = false;   // a crash at a rename of the record: the old one gone, the new one not yet there
  int FailAt = 0;    // this operation fails once with FailCode
  int Count = 0;
  std::vector<std::string> FailFrom;   // moves from here fail with FailCode
  DWORD FailCode = ERROR_SHARING_VIOLATION;
  std::vector<std::string> Log;

  bool Move(const std::string& From, const std::string& To, bool Replace) override {
    if (Tear && Count + 1 == CrashAt && To == JournalFile) DeleteFileA(To.c_str());
    if (!Step("move " + From + " " + To) ||
        std::find(FailFrom.begin(), FailFrom.end(), From) != FailFrom.end())
      return Fail();
    return TInstallFiles::Move(From, To, Replace);
  }
  bool Delete(const std::string& Name) override { return Step("delete " + Name) ? TInstallFiles::Delete(Name) : Fail(); }
  bool MakeFolder(const std::string& Name) override {
    return Step("mkdir " + Name) ? TInstallFiles::MakeFolder(Name) : Fail();
  }
  bool RemoveEmptyFolder(const std::string& Name) override {
    return Step("rmdir " + Name) ? TInstallFiles::RemoveEmptyFolder(Name) : Fail();
  }
  bool Flush(const std::string& Name) override { return Step("flush " + Name) ? TInstallFiles::Flush(Name) : Fail(); }
  bool Write(const std::string& Name, const std::string& Text) override {
    return Step("write " + Name) ? TInstallFiles::Write(Name, Text) : Fail();
  }

 private:
  // False for the operation that fails.
  bool Step(const std::string& What) {
    Log.push_back(What);
    if (++Count == CrashAt) throw TCrash{};
    return Count != FailAt;
  }
  bool Fail() const {
    SetLastError(FailCode);
    return false;
  }
};

struct TFilesInPlace {
  explicit TFilesInPlace(TInstallFiles* F) { SetInstallFiles(F); }
  ~TFilesInPlace() { SetInstallFiles(nullptr); }
};

// As the wizard installs: the archive unpacked into the folder the
// installation gives, its database files read-only as an archive made on
// Windows can make them.
TInstallResult Install(std::string& Error) {
  const std::string staging = BeginInstall(Error);
  if (staging.empty()) return TInstallResult::irFailed;
  for (const char* f : DatabaseFiles) {
    WriteTextFile(staging + "\\" + f, std::string("new-") + f[0]);
    SetFileAttributesA((staging + "\\" + f).c_str(), FILE_ATTRIBUTE_READONLY);
  }
  WriteTextFile(staging + "\\readme.txt", "archive's own");
  return InstallDatabase(Error);
}

// An installation stopped at every one of its file operations in turn,
// then a recovery stopped at every one of its own, or meeting a file held
// by another program there, then one more start that runs to its end: each
// ends with the whole old or the whole new database, every file of the
// user's kept and nothing of the installation left. A stop at a rename of
// the record also leaves it torn, as FAT32 does (the old one gone, the new
// one not yet in place). Between the stopped installation and the recovery,
// the user makes a folder of the installation's folder names, deletes the
// unpacked folder or the backup folder, renames the backup folder to keep
// it, or copies its files (or all but geoip.dat) back into data\, or a
// scanner takes an unpacked file or a backed-up one; after a copy the
// recovery also fails at its first step once. A program started after a
// stopped or failed recovery opens data\ only when it holds one whole
// database. For a first
// installation, an update, an update undone because the main program opened
// a file while it ran, and one whose undo met a file held too. The new
// files are read-only, and so is the installed database.
TEST(DatabaseRecovery, EveryCrashPointEndsWithAWholeDatabase) {
  struct TCase {
    const char* Name;
    TTree Db;   // installed before
    std::vector<std::string> FailFrom;   // moves the main program, or a scanner, blocks
    TInstallResult Result;
    TTree After;   // without a crash, after the next start
  };
  const TCase cases[] = {
      {"first installation", {}, {}, TInstallResult::irInstalled, With(Mine, NewDb)},
      {"update", OldDb, {}, TInstallResult::irInstalled, With(Mine, NewDb)},
      {"update undone", OldDb, {"data.new2\\r.dat"}, TInstallResult::irInUse, With(Mine, OldDb)},
      {"undo blocked", OldDb, {"data.new2\\r.dat", "data.old2\\cities.dat"}, TInstallResult::irPending,
       With(Mine, NewDb)},
  };
  const auto layOut = [](const TCase& c) {
    SetCurrentDirectoryA("..");
    SetCurrentDirectoryA(TempFolder("crash").c_str());
    Lay(With(Mine, c.Db));
    for (const char* f : DatabaseFiles)
      SetFileAttributesA((std::string("data\\") + f).c_str(), FILE_ATTRIBUTE_READONLY);
  };
  const auto left = [](const std::string& Users) {
    for (const char* f : {JournalFile, "data.journal.new", "data.journal.bad", "data.new2", "data.old2"})
      if (f != Users && (FileExists(f) || DirectoryExists(f))) return std::string(f);
    return std::string();
  };
  enum TEvent {
    eNone, eMakeStaging, eMakeBackup, eDropStaging, eScanner, eDropBackup, eKeepBackup, eScanBackup, eCopyBack,
    eCopySome
  };
  const char* const eventNames[] = {"",
                                    "user made data.new2",
                                    "user made data.old2",
                                    "user deleted data.new2",
                                    "scanner took an unpacked file",
                                    "user deleted data.old2",
                                    "user renamed data.old2",
                                    "scanner took a backed-up file",
                                    "user copied data.old2's files into data",
                                    "user copied data.old2's cities.dat and r.dat into data"};
  const std::string rename = "move data.journal.new data.journal";
  int points = 0, whole = 0, stranded = 0, mixed = 0;
  // The database files of data\ are one database: the new or the installed.
  const auto oneDatabase = [](const TCase& c) {
    TTree db;
    for (const auto& [name, bytes] : NewDb)
      if (FileExists(name)) db[name] = ReadTextFile(name);
    return db == NewDb || db == c.Db;
  };
  const auto backedUp = [](const std::string& File) { return FileExists(std::string("data.old2\\") + File); };
  // Install stopped at N (the record torn there when TearN), the event, a
  // recovery stopped (Mode 0), failed (1) or stopped tearing the record (2)
  // at M, or not at all (M 0), then a start to the end. The recovery's steps.
  const auto run = [&](const TCase& c, const std::string& Op, int N, bool TearN, TEvent Event, int M, int Mode) {
    SCOPED_TRACE(std::string("install stopped at ") + std::to_string(N) + " (" + Op + (TearN ? ", torn" : "") + ") " +
                 eventNames[Event] + ", recovery " + (Mode == 1 ? "failed" : Mode == 2 ? "torn" : "stopped") +
                 " at " + std::to_string(M));
    layOut(c);
    {
      TCrashingFiles cut;
      cut.CrashAt = N;
      cut.Tear = TearN;
      cut.FailFrom = c.FailFrom;
      TFilesInPlace inPlace(&cut);
      std::string error;
      EXPECT_THROW(Install(error), TCrash);
    }
    TTree mine = Mine;
    std::string users;
    // Copied back while files move: once finishing, data\ holds the new
    // database whole and the backups are going.
    const bool copy = Event == eCopyBack || Event == eCopySome;
    if ((Event == eScanBackup || copy) &&
        (!(backedUp("geoip.dat") || backedUp("cities.dat") || backedUp("r.dat")) ||
         (copy && ReadTextFile(JournalFile).find("phase=finishing") != std::string::npos)))
      return TCrashingFiles();   // nothing of it to take
    if (Event == eMakeStaging || Event == eMakeBackup) {
      users = Event == eMakeStaging ? "data.new2" : "data.old2";
      mine[users + "\\mine.txt"] = "mine";
      Lay({{users + "\\mine.txt", "mine"}});
    } else if (Event == eDropStaging) {
      Writable("data.new2");
      RemoveFolder("data.new2");
    } else if (Event == eScanner || Event == eScanBackup) {
      for (const char* f : {"r.dat", "cities.dat", "geoip.dat"}) {
        const std::string name = std::string(Event == eScanner ? "data.new2\\" : "data.old2\\") + f;
        if (SetFileAttributesA(name.c_str(), FILE_ATTRIBUTE_NORMAL) && DeleteFileA(name.c_str())) break;
      }
    } else if (Event == eDropBackup) {
      Writable("data.old2");
      RemoveFolder("data.old2");
    } else if (Event == eKeepBackup) {
      MoveFileA("data.old2", "old database");
      for (const auto& [name, bytes] : ReadTree("old database")) mine["old database\\" + name] = bytes;
    } else if (copy) {
      for (const char* f : DatabaseFiles)
        if (backedUp(f) && (Event == eCopyBack || std::string(f) != "geoip.dat")) {
          SetFileAttributesA((std::string("data\\") + f).c_str(), FILE_ATTRIBUTE_NORMAL);
          CopyFileA((std::string("data.old2\\") + f).c_str(), (std::string("data\\") + f).c_str(), FALSE);
        }
    }
    TCrashingFiles again;
    (Mode == 1 ? again.FailAt : again.CrashAt) = M;
    again.Tear = Mode == 2;
    again.FailCode = M % 2 ? ERROR_SHARING_VIOLATION : ERROR_ACCESS_DENIED;
    {
      TFilesInPlace inPlace(&again);
      try {
        // What a program started after a failed recovery opens, it opens
        // whole (a recovery that ends is checked below).
        if (!RecoverDatabase() && DatabaseSettled() && !oneDatabase(c)) ++mixed;
      } catch (const TCrash&) {
      }
    }
    const bool recovered = RecoverDatabase();
    Writable(".");
    const TTree after = ReadTree(".");
    ++points;
    const bool ok = (after == With(mine, NewDb) || after == With(mine, c.Db)) && left(users).empty();
    if (ok) ++whole;
    if (!recovered || !(c.Db.empty() || WholeDatabase("data"))) ++stranded;
    EXPECT_TRUE(ok) << left(users);
    return again;
  };
  TInFolder in("crash");
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    // Without a crash, and the order of its steps.
    layOut(c);
    TCrashingFiles files;
    files.FailFrom = c.FailFrom;
    {
      TFilesInPlace inPlace(&files);
      std::string error;
      EXPECT_EQ(Install(error), c.Result) << error;
      if (c.Result == TInstallResult::irInUse) {
        EXPECT_TRUE(WholeDatabase("data.new2"));   // kept for a retry
      }
      if (c.Result == TInstallResult::irPending) {
        EXPECT_NE(error.find("finished at the next start"), std::string::npos) << error;
      }
    }
    EXPECT_TRUE(RecoverDatabase());
    Writable(".");
    EXPECT_EQ(ReadTree("."), c.After);
    EXPECT_EQ(left(""), "");
    // Each new file is on disk before the old database is given up.
    const auto at = [&](const std::string& Op) {
      return std::find(files.Log.begin(), files.Log.end(), Op) - files.Log.begin();
    };
    for (const char* f : DatabaseFiles)
      EXPECT_LT(at(std::string("flush data.new2\\") + f), at("move data\\geoip.dat data.old2\\geoip.dat")) << f;
    const int steps = files.Count;
    ASSERT_GT(steps, 10);
    bool staging = false, backup = false;   // the installation's folders there at the stop
    for (int n = 1; n <= steps; ++n) {
      const std::string& op = files.Log[n - 1];
      // The recovery stopped, or failed, at each of its steps in turn.
      for (int m = 1;; ++m) {
        const TCrashingFiles stopped = run(c, op, n, false, eNone, m, 0);
        if (m <= stopped.Count && stopped.Log[m - 1] == rename) run(c, op, n, false, eNone, m, 2);
        if (run(c, op, n, false, eNone, m, 1).Count < m) break;   // the recovery ran out of steps before m
      }
      if (op == rename) run(c, op, n, true, eNone, 0, 0);
      if (staging) {
        run(c, op, n, false, eDropStaging, 0, 0);
        run(c, op, n, false, eScanner, 0, 0);
      } else {
        run(c, op, n, false, eMakeStaging, 0, 0);
      }
      if (backup) {
        for (TEvent e : {eDropBackup, eKeepBackup, eScanBackup, eCopyBack, eCopySome}) run(c, op, n, false, e, 0, 0);
        // What a copy put in data\ while the first step of the recovery
        // meets a file held (the other events leave data\ as the stop did).
        for (TEvent e : {eCopyBack, eCopySome}) run(c, op, n, false, e, 1, 1);
      } else {
        run(c, op, n, false, eMakeBackup, 0, 0);
      }
      if (op == "mkdir data.new2" || op == "rmdir data.new2") staging = op[0] == 'm';
      if (op == "mkdir data.old2" || op == "rmdir data.old2") backup = op[0] == 'm';
    }
  }
  // A backup folder whose mark was written among its other files: at a stop
  // anywhere in its removal it keeps the mark while it holds more, and the
  // next start removes the rest.
  for (int m = 1;; ++m) {
    SetCurrentDirectoryA("..");
    SetCurrentDirectoryA(TempFolder("drop").c_str());
    Lay(With(NewDb, {{"data.old2\\", ""}}));
    for (int k = 0; k < 12; ++k) {   // listed before the mark, and after it
      if (k == 6) Mark("data.old2", "f7");
      WriteTextFile("data.old2\\" + std::string(k % 2 ? "a" : "z") + std::to_string(k) + ".txt", "");
    }
    Record("finishing", "", "data.old2", {}, "f7");
    TCrashingFiles stopped;
    stopped.CrashAt = m;
    {
      TFilesInPlace inPlace(&stopped);
      try {
        RecoverDatabase();
      } catch (const TCrash&) {
      }
    }
    EXPECT_TRUE(!DirectoryExists("data.old2") || FileExists("data.old2\\vantrel.install") ||
                ReadTree("data.old2").empty())
        << m;
    EXPECT_TRUE(RecoverDatabase());
    EXPECT_EQ(ReadTree("."), NewDb) << m;
    if (stopped.Count < m) break;
  }
  std::printf("crash points: %d, ending whole with every file kept: %d, leaving the program without places: %d, "
              "a mixed database opened: %d\n",
              points, whole, stranded, mixed);
  EXPECT_EQ(whole, points);
  EXPECT_EQ(stranded, 0);
  EXPECT_EQ(mixed, 0);
}

DWORD WINAPI TakeAndEnd(LPVOID Mutex) { return WaitForSingleObject(static_cast<HANDLE>(Mutex), 0); }

// A database file held open as the main program holds it (shared for
// reading and writing) stops an installation before any file of data\ is
// touched, and the unpacked files stay for a retry. A move another program
// refuses is taken back; the install lock is free once its holder is gone.
TEST(DatabaseInstall, ADatabaseInUseChangesNothing) {
  TInFolder in("inuse");
  Lay(OldDb);
  HANDLE held = CreateFileA("data\\geoip.dat", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                            OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  TCrashingFiles files;
  {
    TFilesInPlace inPlace(&files);
    std::string error;
    EXPECT_EQ(Install(error), TInstallResult::irInUse);
  }
  CloseHandle(held);
  EXPECT_EQ(files.Log, (std::vector<std::string>{"write data.journal.new", "move data.journal.new data.journal",
                                                 "mkdir data.new", "write data.new\\vantrel.install",
                                                 "flush data.new\\geoip.dat", "flush data.new\\cities.dat",
                                                 "flush data.new\\r.dat", "write data.journal.new",
                                                 "move data.journal.new data.journal"}));
  EXPECT_EQ(ReadTree("data"), (TTree{{"geoip.dat", "old-g"}, {"cities.dat", "old-c"}, {"r.dat", "old-r"}}));
  EXPECT_TRUE(WholeDatabase("data.new"));
  {
    // While a wizard runs, a start leaves them for its Resume; a new
    // installation begins without them.
    THandle wizard(MachineMutex(WizardInstance, true));
    EXPECT_TRUE(RecoverDatabase());
    EXPECT_EQ(UnpackedDatabase(), "data.new");
    std::string error;
    EXPECT_EQ(BeginInstall(error), "data.new") << error;
    // Half unpacked, it is nothing for a Resume: it goes; so does one with
    // its three files, the last cut short by a crash as it was written.
    WriteTextFile("data.new\\geoip.dat", "new-g");
    EXPECT_TRUE(RecoverDatabase());
    EXPECT_FALSE(DirectoryExists("data.new"));
    EXPECT_EQ(BeginInstall(error), "data.new") << error;
    for (const char* f : DatabaseFiles) WriteTextFile(std::string("data.new\\") + f, "ne");
    EXPECT_EQ(UnpackedDatabase(), "");
    EXPECT_TRUE(RecoverDatabase());
    EXPECT_FALSE(DirectoryExists("data.new"));
    // Nor is one whose record lists the moves without sizes and sums, as
    // an earlier version's installation taken back leaves it.
    Mark("data.new", "9f");
    std::vector<std::string> moves;
    for (const char* f : DatabaseFiles) {
      WriteTextFile(std::string("data.new\\") + f, "new");
      moves.push_back(std::string("data.new\\") + f + ">data\\" + f);
    }
    Record("unpacking", "data.new", "", moves, "9f");
    EXPECT_EQ(UnpackedDatabase(), "");
    EXPECT_TRUE(RecoverDatabase());
    EXPECT_FALSE(DirectoryExists("data.new"));
  }
  AbandonInstall();
  EXPECT_FALSE(DirectoryExists("data.new"));
  EXPECT_FALSE(FileExists(JournalFile));

  // A move refused by another program is taken back; a folder the user
  // then makes under the backup folder's name (a copy of the database) is
  // theirs through the retry.
  TCrashingFiles refused;
  refused.FailFrom = {"data.new\\r.dat"};
  {
    TFilesInPlace inPlace(&refused);
    std::string error;
    EXPECT_EQ(Install(error), TInstallResult::irInUse) << error;
  }
  // Kept as it was unpacked, and installed only so.
  EXPECT_EQ(UnpackedDatabase(), "data.new");
  std::string error;
  SetFileAttributesA("data.new\\r.dat", FILE_ATTRIBUTE_NORMAL);
  WriteTextFile("data.new\\r.dat", "new-x");
  EXPECT_EQ(UnpackedDatabase(), "");
  EXPECT_EQ(InstallDatabase(error), TInstallResult::irFailed);
  EXPECT_NE(error.find("data.new is not as it was unpacked"), std::string::npos) << error;
  WriteTextFile("data.new\\r.dat", "new-r");
  const TTree copy{{"data.old\\geoip.dat", "copy-g"}, {"data.old\\notes.txt", "notes"}};
  Lay(copy);
  EXPECT_EQ(InstallDatabase(error), TInstallResult::irInstalled) << error;
  EXPECT_TRUE(RecoverDatabase());
  Writable(".");
  EXPECT_EQ(ReadTree("."), With(NewDb, copy));

  // A holder that ended without giving the lock back (a crash): the lock
  // is taken at once.
  THandle crashed(CreateMutexA(nullptr, FALSE, "Global\\VantrelDatabaseInstall"));
  THandle holder(CreateThread(nullptr, 0, TakeAndEnd, crashed.Get(), 0, nullptr));
  ASSERT_EQ(WaitForSingleObject(holder.Get(), 10000), WAIT_OBJECT_0);
  DWORD took = 0;
  ASSERT_TRUE(GetExitCodeThread(holder.Get(), &took) && took == WAIT_OBJECT_0);
  EXPECT_TRUE(TInstallLock(0).Owned());
}

// An earlier installation that cannot be finished is reported with its own
// cause, and no new one begins beside it.
TEST(DatabaseInstall, APendingInstallationThatCannotGoOnTellsWhy) {
  std::string error;
  // An installation stopped at its N-th file operation, Op.
  const auto stopAt = [&error](int N, const std::string& Op) {
    TCrashingFiles cut;
    cut.CrashAt = N;
    TFilesInPlace inPlace(&cut);
    EXPECT_THROW(Install(error), TCrash);
    EXPECT_EQ(cut.Log.back(), Op);
  };
  // A start whose recovery meets a file held there.
  const auto heldAt = [](const std::string& From) {
    TCrashingFiles held;
    held.FailFrom = {From};
    TFilesInPlace inPlace(&held);
    EXPECT_FALSE(RecoverDatabase());
  };
  TInFolder in("cause");
  Lay(OldDb);
  stopAt(14, "move data\\geoip.dat data.old\\geoip.dat");   // the first backup moved
  TCrashingFiles files;
  files.FailFrom = {"data\\cities.dat"};
  files.FailCode = ERROR_ACCESS_DENIED;
  {
    TFilesInPlace inPlace(&files);
    EXPECT_EQ(BeginInstall(error), "");
  }
  EXPECT_NE(error.find("an earlier installation cannot be finished: data\\cities.dat cannot be moved"),
            std::string::npos) << error;
  EXPECT_NE(error.find(SysErrorMessage(ERROR_ACCESS_DENIED)), std::string::npos) << error;
  EXPECT_FALSE(DatabaseSettled());
  EXPECT_FALSE(DirectoryExists("data.new2"));
  EXPECT_TRUE(RecoverDatabase());
  EXPECT_EQ(ReadTree("data"), (TTree{{"geoip.dat", "new-g"}, {"cities.dat", "new-c"}, {"r.dat", "new-r"}}));

  // Cut short after the new geoip.dat came in; a start meets a new file
  // held, then the user copies the backups into data\: that database is
  // opened (not while only cities.dat and r.dat are back beside the new
  // geoip.dat), and the next start ends with it, not stopped for good.
  TInFolder copied("copied");
  Lay(With(Mine, OldDb));
  stopAt(18, "move data.new2\\cities.dat data\\cities.dat");
  heldAt("data.new2\\cities.dat");
  for (const char* f : {"cities.dat", "r.dat", "geoip.dat"}) {
    EXPECT_FALSE(DatabaseSettled()) << f;
    SetFileAttributesA((std::string("data\\") + f).c_str(), FILE_ATTRIBUTE_NORMAL);
    CopyFileA((std::string("data.old2\\") + f).c_str(), (std::string("data\\") + f).c_str(), FALSE);
  }
  EXPECT_TRUE(DatabaseSettled());
  EXPECT_TRUE(RecoverDatabase(error)) << error;
  Writable(".");
  EXPECT_EQ(ReadTree("."), With(Mine, OldDb));

  // Stopped there again, and a scanner cleans an unpacked file (empties it)
  // after the user copied the new geoip.dat back among the unpacked ones,
  // or holds the unpacked folder's mark: neither is taken for the
  // installation's, and the start after ends whole.
  for (const bool clean : {true, false}) {
    TInFolder again("again");
    Lay(OldDb);
    stopAt(18, "move data.new\\cities.dat data\\cities.dat");
    if (clean) {
      SetFileAttributesA("data.new\\r.dat", FILE_ATTRIBUTE_NORMAL);
      WriteTextFile("data.new\\r.dat", "");
      CopyFileA("data\\geoip.dat", "data.new\\geoip.dat", FALSE);
    } else {
      TFileHandle held(CreateFileA("data.new\\vantrel.install", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr));
      EXPECT_FALSE(RecoverDatabase());
    }
    EXPECT_TRUE(RecoverDatabase(error)) << error;
    Writable(".");
    EXPECT_EQ(ReadTree("."), clean ? OldDb : NewDb);
  }

  // cities.dat the same in both versions, and the installation stopped once
  // the record said the files move, before any did: data\ is the whole
  // installed database, opened while a start meets a file held, and the
  // next start goes on to the new one.
  TInFolder same("same");
  Lay(With({{"data\\cities.dat", "new-c"}}, OldDb));
  stopAt(12, "mkdir data.old");
  heldAt("data\\geoip.dat");
  EXPECT_TRUE(DatabaseSettled());
  EXPECT_TRUE(RecoverDatabase(error)) << error;
  Writable(".");
  EXPECT_EQ(ReadTree("."), NewDb);
}

}  // namespace
