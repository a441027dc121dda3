#include "monitor/DatabaseInstall.h"

#include <cstdio>
#include <vector>

#include "classlib/SysUtils.h"

// geoip.dat first: the file the main program keeps open, so that an
// installation it blocks stops before anything has moved.
const char* const DatabaseFiles[3] = {"geoip.dat", "cities.dat", "r.dat"};
const char* const DataFolder = "data";
const char* const JournalFile = "data.journal";

namespace {

const char* const JournalDraft = "data.journal.new";   // the record being written
const char* const JournalSetAside = "data.journal.bad";   // a record that cannot be followed
const char* const MarkFile = "vantrel.install";   // in each folder of an installation: its id
const char* const JournalTitle = "Vantrel database installation";
const char* const StagingName = "data.new";
const char* const BackupName = "data.old";
constexpr size_t JournalLimit = 16384;

// A file the system would refuse to open for writing while it is read-only.
class TWritable {
 public:
  explicit TWritable(const std::string& Name) : FName(Name), FAttributes(GetFileAttributesA(Name.c_str())) {
    if (ReadOnly()) {
      const DWORD a = FAttributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY);
      SetFileAttributesA(Name.c_str(), a ? a : FILE_ATTRIBUTE_NORMAL);
    }
  }
  ~TWritable() {
    const DWORD e = GetLastError();
    if (ReadOnly()) SetFileAttributesA(FName.c_str(), FAttributes);
    SetLastError(e);
  }
  TWritable(const TWritable&) = delete;
  TWritable& operator=(const TWritable&) = delete;

 private:
  bool ReadOnly() const { return FAttributes != INVALID_FILE_ATTRIBUTES && (FAttributes & FILE_ATTRIBUTE_READONLY); }
  std::string FName;
  DWORD FAttributes;
};

// Closes a handle keeping the error of what was done with it.
bool Closed(TFileHandle& H, bool Done) {
  const DWORD e = GetLastError();
  H.Reset();
  SetLastError(e);
  return Done;
}

}  // namespace

bool TInstallFiles::Move(const std::string& From, const std::string& To, bool Replace) {
  return MoveFileExA(From.c_str(), To.c_str(), MOVEFILE_WRITE_THROUGH | (Replace ? MOVEFILE_REPLACE_EXISTING : 0)) != 0;
}

bool TInstallFiles::Delete(const std::string& Name) {
  SetFileAttributesA(Name.c_str(), FILE_ATTRIBUTE_NORMAL);
  return DeleteFileA(Name.c_str()) != 0;
}

bool TInstallFiles::MakeFolder(const std::string& Name) { return CreateDirectoryA(Name.c_str(), nullptr) != 0; }

bool TInstallFiles::RemoveEmptyFolder(const std::string& Name) { return RemoveDirectoryA(Name.c_str()) != 0; }

bool TInstallFiles::Flush(const std::string& Name) {
  TWritable writable(Name);
  TFileHandle h(CreateFileA(Name.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  return h && Closed(h, FlushFileBuffers(h.Get()) != 0);
}

bool TInstallFiles::Write(const std::string& Name, const std::string& Text) {
  TFileHandle h(CreateFileA(Name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h) return false;
  DWORD written = 0;
  const bool done = WriteFile(h.Get(), Text.data(), static_cast<DWORD>(Text.size()), &written, nullptr) &&
                    written == Text.size() && FlushFileBuffers(h.Get());
  return Closed(h, done);
}

namespace {

TInstallFiles SystemFiles;
TInstallFiles* Files = &SystemFiles;

// Why the last file operation failed, and its system error.
std::string Cause;
DWORD CauseCode = 0;

std::string In(const std::string& Folder, const std::string& Name) { return Folder + "\\" + Name; }

// As the folder listing gives them: there a link shows as one (under Wine too).
DWORD Attributes(const std::string& Name) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(Name.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return GetFileAttributesA(Name.c_str());
  FindClose(h);
  return fd.dwFileAttributes;
}
bool Exists(const std::string& Name) { return Attributes(Name) != INVALID_FILE_ATTRIBUTES; }
bool IsLink(const std::string& Name) {
  const DWORD a = Attributes(Name);
  return a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_REPARSE_POINT);
}

bool Failed(const std::string& What, DWORD Code) {
  CauseCode = Code;
  Cause = What + ": " + SysErrorMessage(Code);
  return false;
}
bool Failed(const std::string& What) { return Failed(What, GetLastError()); }

bool Move(const std::string& From, const std::string& To, bool Replace = false) {
  return Files->Move(From, To, Replace) || Failed(From + " cannot be moved to " + To);
}

bool Delete(const std::string& Name) {
  return !Exists(Name) || Files->Delete(Name) || Failed(Name + " cannot be deleted");
}

bool MakeFolder(const std::string& Name) {
  return DirectoryExists(Name) || Files->MakeFolder(Name) || Failed(Name + " cannot be made");
}

std::vector<std::string> Entries(const std::string& Dir) {
  std::vector<std::string> out;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((Dir + "\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return out;
  do {
    const std::string n = fd.cFileName;
    if (n != "." && n != "..") out.push_back(n);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
  return out;
}

// Everything below Dir and Dir itself; a link is removed, never entered.
// False, with the cause, at the first thing that stays.
bool Remove(const std::string& Dir) {
  const DWORD a = Attributes(Dir);
  if (a == INVALID_FILE_ATTRIBUTES) return true;
  if ((a & FILE_ATTRIBUTE_DIRECTORY) && !(a & FILE_ATTRIBUTE_REPARSE_POINT))
    for (const std::string& e : Entries(Dir))
      if (!Remove(In(Dir, e))) return false;
  // A link to a folder goes as a folder where the system lets it (a
  // junction), else as a file (Wine shows a host symbolic link so).
  const bool done = ((a & FILE_ATTRIBUTE_DIRECTORY) && Files->RemoveEmptyFolder(Dir)) ||
                    ((!(a & FILE_ATTRIBUTE_DIRECTORY) || (a & FILE_ATTRIBUTE_REPARSE_POINT)) && Files->Delete(Dir));
  return done || Failed(Dir + " cannot be deleted");
}

// The installation's record.
struct TMove {
  std::string From, To;
};
struct TJournal {
  std::string Id;        // the mark of this installation's folders; empty in a record of an earlier version
  std::string Phase;     // unpacking, moving, undoing, finishing
  std::string Staging;   // the folder the archive is unpacked into; empty once it is gone
  std::string Backup;    // the folder the replaced files go to; empty before moving and once it is gone
  std::vector<TMove> Moves;
};

// A folder the installation made: beside data\, named "data." and more. The
// system drops a trailing blank or dot ("data. " would be data\ itself).
bool OwnFolderName(const std::string& Name) {
  return Name.size() > 5 && Name.compare(0, 5, "data.") == 0 && Name.find_first_of("\\/:*?\"<>|") == std::string::npos &&
         Name != JournalFile && Name != JournalDraft && Name.find("..") == std::string::npos && Name.back() != '.' &&
         Name.back() != ' ';
}

bool InFolder(const std::string& Path, const std::string& Folder) {
  return Path.size() > Folder.size() && Path.compare(0, Folder.size(), Folder) == 0 && Path[Folder.size()] == '\\';
}

bool DatabaseFile(const std::string& Path, const std::string& Folder) {
  for (const char* f : DatabaseFiles)
    if (Path == In(Folder, f)) return true;
  return false;
}

std::string FileName(const std::string& Path) { return Path.substr(Path.find('\\') + 1); }

// Only moves of a database file into data\ from the unpacked folder, or out
// of data\ into the backup folder, the same file name on both sides.
bool MoveAllowed(const TJournal& J, const TMove& M) {
  if (FileName(M.From) != FileName(M.To)) return false;
  return (!J.Staging.empty() && DatabaseFile(M.From, J.Staging) && DatabaseFile(M.To, DataFolder)) ||
         (!J.Backup.empty() && DatabaseFile(M.From, DataFolder) && DatabaseFile(M.To, J.Backup));
}

std::string JournalText(const TJournal& J) {
  std::string t = std::string(JournalTitle) + "\r\nid=" + J.Id + "\r\nphase=" + J.Phase + "\r\nstaging=" + J.Staging + "\r\n";
  if (!J.Backup.empty()) t += "backup=" + J.Backup + "\r\n";
  for (const TMove& m : J.Moves) t += "move=" + m.From + ">" + m.To + "\r\n";
  return t + "end\r\n";
}

enum class TRecord { rNone, rRead, rBad };

TRecord ReadJournal(TJournal& J, const char* Name = JournalFile) {
  J = TJournal();
  const DWORD a = Attributes(Name);
  if (a == INVALID_FILE_ATTRIBUTES) return TRecord::rNone;
  const auto bad = [Name](const std::string& Why) {
    Failed(std::string(Name) + " is not a record of an installation (" + Why + ")", ERROR_INVALID_DATA);
    return TRecord::rBad;
  };
  if (a & FILE_ATTRIBUTE_DIRECTORY) return bad("it is a folder");
  std::string text;
  {
    TFileHandle h(CreateFileA(Name, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    if (!h) {
      Failed(std::string(Name) + " cannot be read");
      return TRecord::rBad;
    }
    char buffer[4096];
    DWORD got = 0;
    while (ReadFile(h.Get(), buffer, sizeof buffer, &got, nullptr) && got > 0 && text.size() <= JournalLimit)
      text.append(buffer, got);
  }
  if (text.size() > JournalLimit) return bad("too long");
  std::vector<std::string> lines;
  for (size_t at = 0; at < text.size();) {
    const size_t end = text.find("\r\n", at);
    if (end == std::string::npos) return bad("a line is cut short");
    lines.push_back(text.substr(at, end - at));
    at = end + 2;
  }
  if (lines.size() < 4 || lines.front() != JournalTitle || lines.back() != "end") return bad("not whole");
  bool staging = false;
  for (size_t i = 1; i + 1 < lines.size(); ++i) {
    const std::string& l = lines[i];
    const size_t eq = l.find('=');
    const std::string key = l.substr(0, eq), value = eq == std::string::npos ? "" : l.substr(eq + 1);
    if (key == "id" && J.Id.empty() && i == 1) J.Id = value;
    else if (key == "phase" && J.Phase.empty()) J.Phase = value;
    else if (key == "staging" && !staging) J.Staging = value, staging = true;
    else if (key == "backup" && J.Backup.empty()) J.Backup = value;
    else if (key == "move" && value.find('>') != std::string::npos)
      J.Moves.push_back({value.substr(0, value.find('>')), value.substr(value.find('>') + 1)});
    else return bad("line \"" + l + "\"");
  }
  const bool moving = J.Phase == "moving" || J.Phase == "undoing";
  if (!moving && J.Phase != "unpacking" && J.Phase != "finishing") return bad("phase \"" + J.Phase + "\"");
  // A folder struck from the record leaves its name empty; files move only
  // between folders it names.
  if ((J.Staging.empty() ? moving || !staging : !OwnFolderName(J.Staging)) ||
      (!J.Backup.empty() && (!OwnFolderName(J.Backup) || J.Backup == J.Staging)))
    return bad("folder names");
  for (const TMove& m : J.Moves)
    if (!MoveAllowed(J, m)) return bad("move of " + m.From);
  return TRecord::rRead;
}

// Written whole under another name, then put in place of the last record.
bool SaveJournal(const TJournal& J) {
  return (Files->Write(JournalDraft, JournalText(J)) || Failed(std::string(JournalDraft) + " cannot be written")) &&
         Move(JournalDraft, JournalFile, true);
}

bool DeleteJournal() { return Delete(JournalFile) && Delete(JournalDraft); }

// The first name of Base, Base2, Base3... that nothing has.
std::string FreeName(const std::string& Base) {
  for (int n = 1; n < 100; ++n) {
    const std::string name = n == 1 ? Base : Base + std::to_string(n);
    if (!Exists(name)) return name;
  }
  return std::string();
}

// Different for every installation, on every machine.
std::string NewId() {
  static unsigned serial = 0;
  LARGE_INTEGER now{};
  QueryPerformanceCounter(&now);
  FILETIME t{};
  GetSystemTimeAsFileTime(&t);
  char id[64];
  std::snprintf(id, sizeof id, "%08lx%08lx%08lx%08lx%04x", static_cast<unsigned long>(t.dwHighDateTime),
                static_cast<unsigned long>(t.dwLowDateTime), static_cast<unsigned long>(now.LowPart),
                static_cast<unsigned long>(GetCurrentProcessId()), ++serial & 0xFFFF);
  return id;
}

// A folder is the installation's while it carries the record's mark: a
// folder of that name that the user made, or put back, is never touched.
bool Ours(const TJournal& J, const std::string& Folder) {
  if (J.Id.empty() || Folder.empty() || IsLink(Folder) || !DirectoryExists(Folder)) return false;
  TFileHandle h(CreateFileA(In(Folder, MarkFile).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
  char mark[80];
  DWORD got = 0;
  return h && ReadFile(h.Get(), mark, sizeof mark, &got, nullptr) && std::string(mark, got) == J.Id;
}

// The folders a record of an earlier version names carry no mark: their
// database files are moved as it says, but the folders are never removed.
bool Usable(const TJournal& J, const std::string& Folder) {
  return Ours(J, Folder) || (J.Id.empty() && !Folder.empty() && DirectoryExists(Folder) && !IsLink(Folder));
}

// A folder of that name holding nothing: made, and the mark not yet written.
bool EmptyFolder(const std::string& Folder) {
  return !Folder.empty() && !IsLink(Folder) && DirectoryExists(Folder) && Entries(Folder).empty();
}

// Made new, never one that is there already, and marked. An empty one left
// where a stop came before its mark is removed first.
bool MakeOwnFolder(const TJournal& J, const std::string& Folder) {
  if (EmptyFolder(Folder) && !Files->RemoveEmptyFolder(Folder)) return Failed(Folder + " cannot be deleted");
  if (!Files->MakeFolder(Folder)) return Failed(Folder + " cannot be made");
  return Files->Write(In(Folder, MarkFile), J.Id) || Failed(In(Folder, MarkFile) + " cannot be written");
}

// A folder of the record's that is gone is made again; where the user has a
// folder of that name now, under a free name, which the record says first.
bool MakeAgain(TJournal& J, std::string& Folder, const std::string& Base) {
  if (Exists(Folder) && !EmptyFolder(Folder)) {
    const std::string fresh = FreeName(Base);
    if (fresh.empty()) return Failed("every name from " + Base + " to " + Base + "99 is taken", ERROR_ALREADY_EXISTS);
    for (TMove& m : J.Moves)
      for (std::string* p : {&m.From, &m.To})
        if (InFolder(*p, Folder)) *p = In(fresh, FileName(*p));
    Folder = fresh;
    if (!SaveJournal(J)) return false;
  }
  return MakeOwnFolder(J, Folder);
}

// The move that takes the installed file of this name aside, if any.
const TMove* BackupMove(const TJournal& J, const std::string& Name) {
  for (const TMove& m : J.Moves)
    if (InFolder(m.From, DataFolder) && FileName(m.From) == Name) return &m;
  return nullptr;
}

// The installed file is in the backup folder.
bool Aside(const TJournal& J, const TMove& B) { return Usable(J, J.Backup) && Exists(B.To); }

// The new file is in data\: it has left the unpacked folder, and data\ holds
// it, not the installed one, which is aside (or never was).
bool InPlace(const TJournal& J, const TMove& I) {
  if ((Usable(J, J.Staging) && Exists(I.From)) || !Exists(I.To)) return false;
  const TMove* b = BackupMove(J, FileName(I.From));
  return !b || Aside(J, *b);
}

bool IsInstall(const TJournal& J, const TMove& M) { return !J.Staging.empty() && InFolder(M.From, J.Staging); }

// Every new file is in data\ or in the unpacked folder: going on ends with
// the new database whole.
bool CanGoOn(const TJournal& J) {
  for (const TMove& m : J.Moves)
    if (IsInstall(J, m) && !InPlace(J, m) && !(Usable(J, J.Staging) && Exists(m.From))) return false;
  return true;
}

// Every new file is in data\.
bool AllInPlace(const TJournal& J) {
  for (const TMove& m : J.Moves)
    if (IsInstall(J, m) && !InPlace(J, m)) return false;
  return true;
}

bool MissingFromData() {
  for (const char* f : DatabaseFiles)
    if (!Exists(In(DataFolder, f))) return Failed(In(DataFolder, f) + " is missing", ERROR_FILE_NOT_FOUND);
  return true;
}

// The moves, in order, from where they stand; data\ then holds the new
// database whole.
bool Forward(TJournal& J) {
  if (!CanGoOn(J)) return Failed(J.Staging + " lacks a file of the new database", ERROR_FILE_NOT_FOUND);
  if (!MakeFolder(DataFolder)) return false;
  for (const TMove& m : J.Moves) {
    if (IsInstall(J, m)) {
      if (!InPlace(J, m) && !Move(m.From, m.To)) return false;
      continue;
    }
    const TMove* i = nullptr;
    for (const TMove& n : J.Moves)
      if (IsInstall(J, n) && FileName(n.From) == FileName(m.From)) i = &n;
    if (Aside(J, m) || (i && InPlace(J, *i))) continue;
    if (!Exists(m.From)) continue;   // nothing installed there to keep
    if (!Usable(J, J.Backup) && !MakeAgain(J, J.Backup, BackupName)) return false;
    if (!Move(m.From, m.To)) return false;
  }
  return MissingFromData();
}

// The moves taken back, last first: each new file returns to the unpacked
// folder (made again if it is gone) before its backup takes its place again.
bool Back(TJournal& J) {
  for (auto m = J.Moves.rbegin(); m != J.Moves.rend(); ++m) {
    if (IsInstall(J, *m)) {
      if (!InPlace(J, *m)) continue;
      if (!Usable(J, J.Staging) && !MakeAgain(J, J.Staging, StagingName)) return false;
      if (!Move(m->To, m->From)) return false;
    } else if (Aside(J, *m) && !Move(m->To, m->From, true)) {
      return false;
    }
  }
  return true;
}

// A folder of the installation goes with everything in it. One of that name
// without the mark goes only when empty: it was made and the mark not yet
// written.
bool Drop(const TJournal& J, const std::string& Folder) {
  if (Ours(J, Folder)) {
    // The mark goes last: a folder cut short keeps it while it holds more.
    for (const std::string& e : Entries(Folder))
      if (e != MarkFile && !Remove(In(Folder, e))) return false;
    return Remove(Folder);
  }
  if (!J.Id.empty() && EmptyFolder(Folder) && !Files->RemoveEmptyFolder(Folder))
    return Failed(Folder + " cannot be deleted");
  return true;
}

// The unpacked folder, the backup folder and the record go; a folder gone
// is struck from the record at once.
bool Discard(TJournal J) {
  const bool staging = Drop(J, J.Staging), backup = Drop(J, J.Backup);
  if (staging && backup) return DeleteJournal();
  const std::string why = Cause;
  const DWORD code = CauseCode;
  if (staging) J.Staging.clear();
  if (backup) J.Backup.clear();
  J.Moves.clear();
  SaveJournal(J);
  Cause = why;
  CauseCode = code;
  return false;
}

// The new database is in place: the backups go with their folder.
bool Finish(TJournal J) {
  if (J.Phase != "finishing") {
    J.Phase = "finishing";
    J.Moves.clear();
    if (!SaveJournal(J)) return false;
  }
  return Discard(J);
}

// The moves are all taken back: the backup folder goes, struck from the
// record with the moves, and from here on nothing is moved again.
bool Undone(TJournal J) {
  if (!Drop(J, J.Backup)) return false;
  J.Phase = "unpacking";
  J.Backup.clear();
  J.Moves.clear();
  return SaveJournal(J);
}

bool Undo(TJournal& J) {
  if (J.Phase != "undoing") {
    TJournal undoing = J;
    undoing.Phase = "undoing";
    if (!SaveJournal(undoing)) return false;
    J.Phase = undoing.Phase;
  }
  return Back(J) && Undone(J);
}

bool Recover(TJournal J) {
  if (J.Phase == "unpacking" || J.Phase == "finishing") return Discard(J);
  // Forward only when it can end whole; else back, to the installed database.
  if (J.Phase == "moving" && CanGoOn(J)) return Forward(J) && Finish(J);
  if (!Undo(J)) return false;
  TJournal after = J;
  after.Phase = "unpacking";
  after.Backup.clear();
  after.Moves.clear();
  return Discard(after);
}

}  // namespace

void SetInstallFiles(TInstallFiles* F) { Files = F ? F : &SystemFiles; }

THandle MachineMutex(const char* Name, bool Owned) {
  // One for every session on the machine, open to every user of it.
  SECURITY_DESCRIPTOR sd;
  InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
  SetSecurityDescriptorDacl(&sd, TRUE, nullptr, FALSE);
  SECURITY_ATTRIBUTES sa{sizeof sa, &sd, FALSE};
  char name[MAX_PATH];
  std::snprintf(name, sizeof name, "Global\\%s", Name);
  return THandle(CreateMutexA(&sa, Owned, name));
}

TInstallLock::TInstallLock(DWORD WaitMs) : FMutex(MachineMutex("VantrelDatabaseInstall", false)) {
  if (FMutex) {
    const DWORD w = WaitForSingleObject(FMutex.Get(), WaitMs);
    FOwned = w == WAIT_OBJECT_0 || w == WAIT_ABANDONED;
  }
}

TInstallLock::~TInstallLock() {
  if (FOwned) ReleaseMutex(FMutex.Get());
}

bool WholeDatabase(const std::string& Folder) {
  for (const char* f : DatabaseFiles) {
    const DWORD a = Attributes(In(Folder, f));
    if (a == INVALID_FILE_ATTRIBUTES || (a & FILE_ATTRIBUTE_DIRECTORY)) return false;
  }
  return true;
}

bool DatabaseInUse() {
  for (const char* f : DatabaseFiles) {
    // Shared with nobody: any other open of the file refuses it.
    HANDLE h = CreateFileA(In(DataFolder, f).c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) CloseHandle(h);
    else if (GetLastError() == ERROR_SHARING_VIOLATION) return true;
  }
  return false;
}

std::string BeginInstall(std::string& Error) {
  if (!RecoverDatabase(Error)) {
    Error = "an earlier installation cannot be finished: " + Error;
    return std::string();
  }
  TJournal j;
  j.Id = NewId();
  j.Phase = "unpacking";
  j.Staging = FreeName(StagingName);
  if (j.Staging.empty()) {
    Error = std::string("every name from ") + StagingName + " to " + StagingName + "99 is taken";
    return std::string();
  }
  // The folder is made after the record that names it, and made new: one
  // that appeared meanwhile is not ours, and only the record goes.
  if (!SaveJournal(j) || !MakeOwnFolder(j, j.Staging)) {
    Error = "the new database cannot be unpacked: " + Cause;
    Discard(j);
    return std::string();
  }
  return j.Staging;
}

TInstallResult InstallDatabase(std::string& Error) {
  const std::string failed = "the new database cannot be installed: ";
  TJournal j;
  const TRecord record = ReadJournal(j);
  if (record != TRecord::rRead || j.Phase != "unpacking" || !Ours(j, j.Staging)) {
    Error = failed + (record == TRecord::rBad ? Cause : "no unpacked database is recorded");
    return TInstallResult::irFailed;
  }
  if (!WholeDatabase(j.Staging)) {
    Error = failed + "a database file is missing from " + j.Staging;
    return TInstallResult::irFailed;
  }
  if (DatabaseInUse()) return TInstallResult::irInUse;
  // On disk before the old database is given up.
  for (const char* f : DatabaseFiles)
    if (!Files->Flush(In(j.Staging, f))) {
      Failed(In(j.Staging, f) + " cannot be written");
      Error = failed + Cause;
      return TInstallResult::irFailed;
    }
  // Made new by the first move aside; an undone attempt removed its own.
  j.Backup = FreeName(BackupName);
  if (j.Backup.empty()) {
    Error = failed + "every name from " + BackupName + " to " + BackupName + "99 is taken";
    return TInstallResult::irFailed;
  }
  j.Phase = "moving";
  for (const char* f : DatabaseFiles)
    if (Exists(In(DataFolder, f))) j.Moves.push_back({In(DataFolder, f), In(j.Backup, f)});
  for (const char* f : DatabaseFiles) j.Moves.push_back({In(j.Staging, f), In(DataFolder, f)});
  if (!SaveJournal(j)) {
    Error = failed + Cause;
    return TInstallResult::irFailed;
  }
  if (Forward(j)) {
    Finish(j);   // what is left over goes at the next start
    return TInstallResult::irInstalled;
  }
  const std::string why = Cause;
  const DWORD code = CauseCode;
  if (!Undo(j)) {
    Error = failed + why + "; it is " + (j.Phase == "moving" && CanGoOn(j) ? "finished" : "undone") +
            " at the next start (" + Cause + ")";
    return TInstallResult::irPending;
  }
  if ((code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION) && WholeDatabase(j.Staging))
    return TInstallResult::irInUse;   // opened just now by another program
  Error = failed + why;
  return TInstallResult::irFailed;
}

std::string UnpackedDatabase() {
  TJournal j;
  if (ReadJournal(j) == TRecord::rRead && j.Phase == "unpacking" && Ours(j, j.Staging) && WholeDatabase(j.Staging))
    return j.Staging;
  return std::string();
}

void AbandonInstall() {
  TJournal j;
  if (ReadJournal(j) == TRecord::rRead && j.Phase == "unpacking") Discard(j);
}

bool RecoverDatabase(std::string& Error) {
  TJournal j;
  TRecord record = ReadJournal(j);
  if (record == TRecord::rNone) {
    // A record put in place by a rename that is not one step (FAT32, exFAT):
    // the old one gone, the new one whole under its draft name.
    TJournal draft;
    if (ReadJournal(draft, JournalDraft) != TRecord::rRead) return Delete(JournalDraft) || (Error = Cause, false);
    if (!Move(JournalDraft, JournalFile)) {
      Error = Cause;
      return false;
    }
    record = ReadJournal(j);
  }
  if (record == TRecord::rBad) {
    // Nothing in it can be followed: kept for whoever wants to see it, and
    // the programs go on.
    const std::string aside = FreeName(JournalSetAside);
    if (aside.empty() || !Move(JournalFile, aside)) {
      Error = Cause;
      return false;
    }
    return true;
  }
  if (Recover(j)) return true;
  Error = Cause;
  return false;
}

bool RecoverDatabase() {
  std::string e;
  return RecoverDatabase(e);
}

// Settled too when every new file is in data\ (only the record could not be
// written), or none has moved and nothing is aside.
bool DatabaseSettled() {
  TJournal j;
  if (ReadJournal(j) != TRecord::rRead || (j.Phase != "moving" && j.Phase != "undoing")) return true;
  if (AllInPlace(j)) return true;
  for (const TMove& m : j.Moves)
    if (IsInstall(j, m) ? InPlace(j, m) : Aside(j, m) || !Exists(m.From)) return false;
  return true;
}

void RemoveFolder(const std::string& Dir) { Remove(Dir); }
