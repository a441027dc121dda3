// Putting a new database into data\ so that a whole one is always there.
//
// An installation keeps a record of its own beside data\, data.journal:
// its id, the phase it is in, the folders it made and every move of a
// database file, each from where to where. The record is written to a
// temporary name, flushed and renamed into place; where that rename is not
// one step (FAT32, exFAT) and only the whole draft is left, the draft is
// the record. Recovery, run under the install lock when either program
// starts, reads the record and nothing else. A record that cannot be
// followed is set aside as data.journal.bad, and the programs go on.
//
// A folder is the installation's only while it can prove it: it makes each
// one itself (never taking one that is there), writes the record's id into
// it (vantrel.install) and touches a recorded folder only while that mark
// is in it (a mark another program holds waits for a later start; one whose
// write was cut short leaves the folder otherwise empty, and it goes). A
// folder it removes is struck from the record.
//
// The phases:
//   unpacking  the archive goes into a new folder (data.new, or data.new2...
//              when the user has a folder of that name). Once it is all
//              there the new files are flushed, and the record keeps each
//              one's size and checksum: only then is the folder known to be
//              unpacked whole. Recovery removes it, but one known whole
//              while a wizard runs (the wizard's own start too), whose
//              "Resume" installs it if its files are still as they were
//   moving     the size and checksum, not where the installed files are,
//              tell a new file in data\; an installed file byte for byte
//              the new one has them too, and counts as either. The
//              installed files move into a new backup folder (data.old...),
//              the new ones into data\, replacing what else the user put
//              there meanwhile
//   undoing    the moves are taken back, each new file into the unpacked
//              folder (made again if it is gone), each installed one back
//              from the backup folder, replacing a copy put in its place;
//              the record is then at unpacking again, the folder known
//              whole where it has the new files' sizes and checksums
//   finishing  data\ is whole: the backups and the unpacked folder go
// Recovery of moving or undoing carries the moves on whenever every new
// file is in data\ or in the unpacked folder, and else takes them back.
// Nothing else of data\ is ever touched (the earth texture, the user's
// files), and the installed database is replaced by a whole new one only.
// A record of an earlier version keeps none of that: there a new file is
// taken to be in data\ when it has left the unpacked folder and the
// installed one is aside. One older still carries no id: its moves are
// followed and the folders it names are left where they are.
#pragma once
#include <windows.h>

#include <string>

#include "classlib/WinHandles.h"

extern const char* const DatabaseFiles[3];   // geoip.dat, cities.dat, r.dat
extern const char* const DataFolder;         // data
extern const char* const JournalFile;        // data.journal
extern const char* const WizardInstance;     // the wizard's single-instance mutex, of the machine

enum class TInstallResult {
  irInstalled,
  irInUse,     // a database file is open elsewhere: nothing changed, the unpacked files are kept
  irFailed,    // the installed database is as it was (Error says why)
  irPending    // a move failed and so did taking it back: the next start finishes or undoes it
};

// The file operations of an installation, one call each. Tests put their
// own in place to stop an installation at any of them, or to fail one.
class TInstallFiles {
 public:
  virtual ~TInstallFiles() = default;
  virtual bool Move(const std::string& From, const std::string& To, bool Replace);
  virtual bool Delete(const std::string& Name);
  virtual bool MakeFolder(const std::string& Name);
  virtual bool RemoveEmptyFolder(const std::string& Name);
  // Puts a file's data on disk; a read-only file stays read-only.
  virtual bool Flush(const std::string& Name);
  // Writes a new file (replacing one of that name) and flushes it.
  virtual bool Write(const std::string& Name, const std::string& Text);
};

// The operations in use; nullptr puts the system's back.
void SetInstallFiles(TInstallFiles* Files);

// A named mutex shared by every session of the machine (two users signed in
// at once); GetLastError tells whether it was there already.
THandle MachineMutex(const char* Name, bool Owned);

// One program at a time installs or recovers a database, or opens one:
// held by the wizard while it recovers or installs, by the main program
// while it recovers and opens the database files.
class TInstallLock {
 public:
  explicit TInstallLock(DWORD WaitMs = 0);
  ~TInstallLock();
  TInstallLock(const TInstallLock&) = delete;
  TInstallLock& operator=(const TInstallLock&) = delete;
  bool Owned() const { return FOwned; }

 private:
  THandle FMutex;
  bool FOwned = false;
};

// How long a program waits for the lock before it tells the user: longer
// than the wizard takes to unpack and install a database.
constexpr DWORD InstallLockWaitMs = 20000;

// True when Folder holds the three database files.
bool WholeDatabase(const std::string& Folder);

// True when another process has a database file of data\ open (the main
// program keeps geoip.dat open while it runs).
bool DatabaseInUse();

// Begins an installation, finishing or undoing an earlier one first: the
// record names a new folder beside data\, which this makes and returns for
// the archive to be unpacked into. Empty when none can begin (Error says
// why; nothing was changed).
std::string BeginInstall(std::string& Error);

// Installs the database unpacked into the folder BeginInstall made, which
// must be whole: first the record keeps each new file's size and sum, so
// that from then on the folder is known to be unpacked whole. A folder so
// known (UnpackedDatabase) is installed while its files are as they were.
// irInUse leaves it for another try or for AbandonInstall.
TInstallResult InstallDatabase(std::string& Error);

// The folder of an installation begun and known to be unpacked whole, its
// files as they were, and none of them moved yet (an install another
// program stopped): empty when there is none.
std::string UnpackedDatabase();

// Gives up an installation whose files have not begun to move: its folders
// and record go. An installation with files moving is left to recovery.
void AbandonInstall();

// Finishes or undoes the installation the record names, if any. False
// when it is still pending (Error then says why). A database known to be
// unpacked whole stays for a wizard's "Resume" while a wizard runs (in the
// wizard, its own start counts); one unpacked in part goes at every start.
bool RecoverDatabase(std::string& Error);
bool RecoverDatabase();

// False while an installation is recorded with database files moving, in
// either direction, and data\ holds no whole database, or one of some new
// files and some others (a file the same in both versions is either).
bool DatabaseSettled();

// Deletes a folder and everything below it. A link (a junction, a directory
// or file link), the folder itself or one inside, is removed itself; what it
// points to is never entered.
void RemoveFolder(const std::string& Dir);
