#include "monitor/DatabaseInstall.h"

#include <cstdint>
#include <cstdio>
#include <vector>

#include "classlib/SysUtils.h"

// geoip.dat first: the file the main program keeps open, so that an
// installation it blocks stops before anything has moved.
const char* const DatabaseFiles[3] = {"geoip.dat", "cities.dat", "r.dat"};
const char* const DataFolder = "data";
const char* const JournalFile = "data.journal";
const char* const WizardInstance = "VantrelDatabaseWizard";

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
  // A read-only file is replaced as any other.
  const DWORD a = Replace ? GetFileAttributesA(To.c_str()) : INVALID_FILE_ATTRIBUTES;
  if (a != INVALID_FILE_ATTRIBUTES && (a & FILE_ATTRIBUTE_READONLY) && !(a & FILE_ATTRIBUTE_DIRECTORY))
    SetFileAttributesA(To.c_str(), a & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));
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

// A named object of the machine, one for every session.
std::string MachineName(const char* Name) { return std::string("Global\\") + Name; }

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
  // A new file as it was unpacked: its size and 64-bit FNV-1a sum, kept
  // once unpacking ended. An installed file moving aside has them only when
  // it is byte for byte the new file of its name. Not Known in a record of
  // an earlier version.
  bool Known = false;
  uint64_t Size = 0, Sum = 0;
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
  for (const TMove& m : J.Moves) {
    t += "move=" + m.From + ">" + m.To;
    if (m.Known) {
      char known[64];
      std::snprintf(known, sizeof known, "|%llu|%016llx", static_cast<unsigned long long>(m.Size),
                    static_cast<unsigned long long>(m.Sum));
      t += known;
    }
    t += "\r\n";
  }
  return t + "end\r\n";
}

// "From>To", or "From>To|size|sum" (a file name holds no "|"): the size in
// decimal, the sum in 16 hexadecimal digits.
bool ParseMove(const std::string& Value, TMove& M) {
  const size_t to = Value.find('>');
  if (to == std::string::npos) return false;
  M.From = Value.substr(0, to);
  size_t at = Value.find('|', to);
  M.To = Value.substr(to + 1, at - to - 1);
  if (at == std::string::npos) return true;
  std::vector<std::string> parts;
  while (at != std::string::npos) {
    const size_t next = Value.find('|', at + 1);
    parts.push_back(Value.substr(at + 1, next - at - 1));
    at = next;
  }
  const auto digits = [](const std::string& S, const char* Set, size_t Min, size_t Max) {
    return S.size() >= Min && S.size() <= Max && S.find_first_not_of(Set) == std::string::npos;
  };
  if (parts.size() != 2 || !digits(parts[0], "0123456789", 1, 15) || !digits(parts[1], "0123456789abcdef", 16, 16))
    return false;
  M.Known = true;
  M.Size = std::stoull(parts[0]);
  M.Sum = std::stoull(parts[1], nullptr, 16);
  return true;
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
    TMove m;
    if (key == "id" && J.Id.empty() && i == 1) J.Id = value;
    else if (key == "phase" && J.Phase.empty()) J.Phase = value;
    else if (key == "staging" && !staging) J.Staging = value, staging = true;
    else if (key == "backup" && J.Backup.empty()) J.Backup = value;
    else if (key == "move" && ParseMove(value, m)) J.Moves.push_back(m);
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

// What a folder's mark says of it: the record's id (the installation's
// folder), a write of it cut short (part of the id, or zeros), another's,
// none, or nothing yet: a mark another program holds cannot be read now.
enum class TMark { mNone, mOurs, mCutShort, mOther, mUnread };

TMark MarkOf(const TJournal& J, const std::string& Folder) {
  if (J.Id.empty() || Folder.empty() || IsLink(Folder) || !DirectoryExists(Folder)) return TMark::mNone;
  const std::string name = In(Folder, MarkFile);
  TFileHandle h(CreateFileA(name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr));
  const DWORD code = GetLastError();
  char mark[80];
  DWORD got = 0;
  if (!h && (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND)) return TMark::mNone;
  if (!h && DirectoryExists(name)) return TMark::mOther;
  if (!h || !ReadFile(h.Get(), mark, sizeof mark, &got, nullptr)) {
    Failed(name + " cannot be read");
    return TMark::mUnread;
  }
  if (std::string(mark, got) == J.Id) return TMark::mOurs;
  bool cut = got <= J.Id.size();
  for (DWORD k = 0; cut && k < got; ++k) cut = mark[k] == J.Id[k] || mark[k] == '\0';
  return cut ? TMark::mCutShort : TMark::mOther;
}

// A folder is the installation's while it carries the record's mark: a
// folder of that name that the user made, or put back, is never touched.
bool Ours(const TJournal& J, const std::string& Folder) { return MarkOf(J, Folder) == TMark::mOurs; }

// The folders a record of an earlier version names carry no mark: their
// database files are moved as it says, but the folders are never removed.
bool Usable(const TJournal& J, const std::string& Folder) {
  return Ours(J, Folder) || (J.Id.empty() && !Folder.empty() && DirectoryExists(Folder) && !IsLink(Folder));
}

// A folder of that name holding nothing: made, and the mark not yet written.
bool EmptyFolder(const std::string& Folder) {
  return !Folder.empty() && !IsLink(Folder) && DirectoryExists(Folder) && Entries(Folder).empty();
}

// Made, and the mark not yet written or its write cut short (a crash, a
// full disk): nothing else is in it.
bool Unfinished(const TJournal& J, const std::string& Folder) {
  return EmptyFolder(Folder) ||
         (MarkOf(J, Folder) == TMark::mCutShort && Entries(Folder) == std::vector<std::string>{MarkFile});
}

// Made new, never one that is there already, and marked. One left
// unfinished where a stop came before its mark was whole is removed first.
bool MakeOwnFolder(const TJournal& J, const std::string& Folder) {
  if (Unfinished(J, Folder) && !Remove(Folder)) return false;
  if (!Files->MakeFolder(Folder)) return Failed(Folder + " cannot be made");
  return Files->Write(In(Folder, MarkFile), J.Id) || Failed(In(Folder, MarkFile) + " cannot be written");
}

// A folder of the record's that is gone is made again; where the user has a
// folder of that name now, under a free name, which the record says first.
bool MakeAgain(TJournal& J, std::string& Folder, const std::string& Base) {
  if (Exists(Folder) && !Unfinished(J, Folder)) {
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

// A file's size and sum into I; false when it cannot be read (Cause says
// why).
bool Identify(const std::string& Name, TMove& I) {
  TFileHandle h(CreateFileA(Name.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, FILE_FLAG_SEQUENTIAL_SCAN, nullptr));
  if (!h) return Failed(Name + " cannot be read");
  std::vector<unsigned char> buffer(1 << 16);
  uint64_t sum = 0xcbf29ce484222325u, size = 0;
  DWORD got = 0;
  do {
    if (!ReadFile(h.Get(), buffer.data(), static_cast<DWORD>(buffer.size()), &got, nullptr))
      return Failed(Name + " cannot be read");
    for (DWORD i = 0; i < got; ++i) sum = (sum ^ buffer[i]) * 0x100000001b3u;
    size += got;
  } while (got > 0);
  I.Size = size;
  I.Sum = sum;
  return true;
}

// The file at Path holds what the install move I brought: the same size,
// then the same sum. One that cannot be read (another program holds it)
// is not taken for it.
bool Matches(const TMove& I, const std::string& Path) {
  WIN32_FILE_ATTRIBUTE_DATA a;
  if (!GetFileAttributesExA(Path.c_str(), GetFileExInfoStandard, &a) || (a.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (static_cast<uint64_t>(a.nFileSizeHigh) << 32 | a.nFileSizeLow) != I.Size)
    return false;
  TMove seen;
  return Identify(Path, seen) && seen.Size == I.Size && seen.Sum == I.Sum;
}

// The move that takes the installed file of this name aside, if any.
const TMove* BackupMove(const TJournal& J, const std::string& Name) {
  for (const TMove& m : J.Moves)
    if (InFolder(m.From, DataFolder) && FileName(m.From) == Name) return &m;
  return nullptr;
}

bool IsInstall(const TJournal& J, const TMove& M) { return !J.Staging.empty() && InFolder(M.From, J.Staging); }

// The move that brings the new file of this name into data\, if any.
const TMove* InstallMove(const TJournal& J, const std::string& Name) {
  const TMove* found = nullptr;
  for (const TMove& m : J.Moves)
    if (IsInstall(J, m) && FileName(m.From) == Name) found = &m;
  return found;
}

// The installed file is in the backup folder.
bool Aside(const TJournal& J, const TMove& B) { return Usable(J, J.Backup) && Exists(B.To); }

// The new file is in data\: known by its size and sum. A record of an
// earlier version keeps neither: there it has left the unpacked folder and
// data\ holds it, not the installed one, which is aside (or never was).
bool NewInData(const TJournal& J, const TMove& I) {
  if (I.Known) return Matches(I, I.To);
  if ((Usable(J, J.Staging) && Exists(I.From)) || !Exists(I.To)) return false;
  const TMove* b = BackupMove(J, FileName(I.From));
  return !b || Aside(J, *b);
}

// The new file is in the unpacked folder.
bool Unpacked(const TJournal& J, const TMove& I) {
  return Usable(J, J.Staging) && (I.Known ? Matches(I, I.From) : Exists(I.From));
}

// Unpacking ended: the record keeps each new file's size and sum, and the
// unpacked folder holds every one of them as it was.
bool UnpackedWhole(const TJournal& J) {
  for (const char* f : DatabaseFiles) {
    const TMove* i = InstallMove(J, f);
    if (!i || !i->Known || !Unpacked(J, *i)) return false;
  }
  return true;
}

// The record brings every database file, and each new file is in data\ or
// in the unpacked folder: going on ends with the new database whole.
bool CanGoOn(const TJournal& J) {
  for (const char* f : DatabaseFiles) {
    const TMove* i = InstallMove(J, f);
    if (!i || !(NewInData(J, *i) || Unpacked(J, *i))) return false;
  }
  return true;
}

// The installed files go aside, then the new ones come in, each from where
// it stands; data\ then holds the new database whole. What the install
// meets in data\ under a new file's name it did not put there (the
// installed file is aside, or none was): the new file replaces it.
bool Forward(TJournal& J) {
  if (!MakeFolder(DataFolder)) return false;
  for (const TMove& m : J.Moves) {
    if (IsInstall(J, m)) continue;
    const TMove* i = InstallMove(J, FileName(m.From));
    if (Aside(J, m) || (i && NewInData(J, *i)) || !Exists(m.From)) continue;
    if (!Usable(J, J.Backup) && !MakeAgain(J, J.Backup, BackupName)) return false;
    if (!Move(m.From, m.To)) return false;
  }
  for (const TMove& m : J.Moves)
    if (IsInstall(J, m) && !NewInData(J, m) && !Move(m.From, m.To, Exists(m.To))) return false;
  return true;
}

// The moves taken back, last first: each new file returns to the unpacked
// folder (made again if it is gone) before its backup takes its place again.
bool Back(TJournal& J) {
  for (auto m = J.Moves.rbegin(); m != J.Moves.rend(); ++m) {
    if (IsInstall(J, *m)) {
      if (!NewInData(J, *m) || Unpacked(J, *m)) continue;
      if (!Usable(J, J.Staging) && !MakeAgain(J, J.Staging, StagingName)) return false;
      if (!Move(m->To, m->From)) return false;
    } else if (Aside(J, *m) && !Move(m->To, m->From, true)) {
      return false;
    }
  }
  return true;
}

// A folder of the installation goes with everything in it. One of that name
// without the mark goes only when unfinished: made and the mark not yet
// written whole. One whose mark cannot be read now stays in the record.
bool Drop(const TJournal& J, const std::string& Folder) {
  switch (MarkOf(J, Folder)) {
    case TMark::mOurs:
      // The mark goes last: a folder cut short keeps it while it holds more.
      for (const std::string& e : Entries(Folder))
        if (e != MarkFile && !Remove(In(Folder, e))) return false;
      return Remove(Folder);
    case TMark::mUnread:
      return false;
    default:
      return J.Id.empty() || !Unfinished(J, Folder) || Remove(Folder);
  }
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
// record with the moves aside, and from here on nothing is moved again. The
// new files are in the unpacked folder again; their moves stay, and with
// them their sizes and sums where the record has them (a record of an
// earlier version has none: that folder is not known whole).
bool Undone(TJournal J) {
  if (!Drop(J, J.Backup)) return false;
  J.Phase = "unpacking";
  J.Backup.clear();
  std::erase_if(J.Moves, [&J](const TMove& M) { return !IsInstall(J, M); });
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

// A wizard runs (its single-instance mutex is there): an unpacked database
// it keeps for "Resume" stays.
bool WizardRunning() {
  return static_cast<bool>(THandle(OpenMutexA(SYNCHRONIZE, FALSE, MachineName(WizardInstance).c_str())));
}

// Begun, known to be unpacked whole, and no file moved yet.
bool Resumable(const TJournal& J) { return J.Phase == "unpacking" && Ours(J, J.Staging) && UnpackedWhole(J); }

bool Recover(TJournal J, bool KeepUnpacked) {
  // Nothing is decided on a folder whose mark cannot be read now.
  for (const std::string* f : {&J.Staging, &J.Backup})
    if (MarkOf(J, *f) == TMark::mUnread) return false;
  if (KeepUnpacked && Resumable(J)) return true;
  if (J.Phase == "unpacking" || J.Phase == "finishing") return Discard(J);
  // Forward whenever it ends whole, from a move taken back too; else back,
  // to the installed database.
  if (CanGoOn(J)) return Forward(J) && Finish(J);
  if (!Undo(J)) return false;
  TJournal after = J;
  after.Phase = "unpacking";
  after.Backup.clear();
  after.Moves.clear();
  return Discard(after);
}

bool RecoverRecord(std::string& Error, bool KeepUnpacked) {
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
  if (Recover(j, KeepUnpacked)) return true;
  Error = Cause;
  return false;
}

}  // namespace

void SetInstallFiles(TInstallFiles* F) { Files = F ? F : &SystemFiles; }

THandle MachineMutex(const char* Name, bool Owned) {
  // One for every session on the machine, open to every user of it.
  SECURITY_DESCRIPTOR sd;
  InitializeSecurityDescriptor(&sd, SECURITY_DESCRIPTOR_REVISION);
  SetSecurityDescriptorDacl(&sd, TRUE, nullptr, FALSE);
  SECURITY_ATTRIBUTES sa{sizeof sa, &sd, FALSE};
  return THandle(CreateMutexA(&sa, Owned, MachineName(Name).c_str()));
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
  // An unpacked database an earlier try kept goes too: a new one comes.
  if (!RecoverRecord(Error, false)) {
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
  if (j.Moves.empty()) {
    // Unpacking has ended: each new file is on disk before the record keeps
    // its size and sum, which tell from then on that the folder was
    // unpacked whole, and the new file wherever it goes.
    for (const char* f : DatabaseFiles) {
      TMove i{In(j.Staging, f), In(DataFolder, f)};
      if (!(Files->Flush(i.From) || Failed(i.From + " cannot be written")) || !Identify(i.From, i)) {
        Error = failed + Cause;
        return TInstallResult::irFailed;
      }
      i.Known = true;
      j.Moves.push_back(i);
    }
    if (!SaveJournal(j)) {
      Error = failed + Cause;
      return TInstallResult::irFailed;
    }
  } else if (!UnpackedWhole(j)) {
    Error = failed + "a database file in " + j.Staging + " is not as it was unpacked";
    return TInstallResult::irFailed;
  }
  if (DatabaseInUse()) return TInstallResult::irInUse;
  std::vector<TMove> news;
  for (const char* f : DatabaseFiles) news.push_back(*InstallMove(j, f));
  // Made new by the first move aside; an undone attempt removed its own.
  j.Backup = FreeName(BackupName);
  if (j.Backup.empty()) {
    Error = failed + "every name from " + BackupName + " to " + BackupName + "99 is taken";
    return TInstallResult::irFailed;
  }
  j.Phase = "moving";
  j.Moves.clear();
  for (const TMove& i : news) {
    if (!Exists(i.To)) continue;
    TMove b{i.To, In(j.Backup, FileName(i.To))};
    if (Matches(i, b.From)) {   // byte for byte the new file: in data\ it is either database's
      b.Known = true;
      b.Size = i.Size;
      b.Sum = i.Sum;
    }
    j.Moves.push_back(b);
  }
  j.Moves.insert(j.Moves.end(), news.begin(), news.end());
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
    Error = failed + why + "; it is " + (CanGoOn(j) ? "finished" : "undone") + " at the next start (" + Cause + ")";
    return TInstallResult::irPending;
  }
  if ((code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION) && WholeDatabase(j.Staging))
    return TInstallResult::irInUse;   // opened just now by another program
  Error = failed + why;
  return TInstallResult::irFailed;
}

std::string UnpackedDatabase() {
  TJournal j;
  if (ReadJournal(j) == TRecord::rRead && Resumable(j)) return j.Staging;
  return std::string();
}

void AbandonInstall() {
  TJournal j;
  if (ReadJournal(j) == TRecord::rRead && j.Phase == "unpacking") Discard(j);
}

bool RecoverDatabase(std::string& Error) { return RecoverRecord(Error, WizardRunning()); }

bool RecoverDatabase() {
  std::string e;
  return RecoverDatabase(e);
}

// Settled while data\ holds a whole database with every new file or with
// none of them (an installation not yet begun, or taken back by hand). A
// file byte for byte the same in both versions is either, as the record's
// move aside of it says.
bool DatabaseSettled() {
  TJournal j;
  if (ReadJournal(j) != TRecord::rRead || (j.Phase != "moving" && j.Phase != "undoing")) return true;
  if (!WholeDatabase(DataFolder)) return false;
  int fresh = 0, installed = 0;
  for (const char* f : DatabaseFiles) {
    const TMove* i = InstallMove(j, f);
    const TMove* b = BackupMove(j, f);
    if (!i || !NewInData(j, *i)) ++installed;
    else if (!b || !b->Known) ++fresh;
  }
  return fresh == 0 || installed == 0;
}

void RemoveFolder(const std::string& Dir) { Remove(Dir); }
