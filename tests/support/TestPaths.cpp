#include "TestPaths.h"

#include <windows.h>

#include <cstring>
#include <fstream>
#include <sstream>

std::string SourcePath(const std::string& Relative) {
  std::string p = std::string("Z:") + VANTREL_SOURCE_DIR + "/" + Relative;
  for (char& c : p)
    if (c == '/') c = '\\';
  return p;
}

static void RemoveTree(const std::string& Dir) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((Dir + "\\*").c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    do {
      // a name the code page cannot spell is reached by its short name
      std::string n = std::strchr(fd.cFileName, '?') && fd.cAlternateFileName[0] ? fd.cAlternateFileName : fd.cFileName;
      if (n == "." || n == "..") continue;
      std::string full = Dir + "\\" + n;
      if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(full);
      } else {
        SetFileAttributesA(full.c_str(), FILE_ATTRIBUTE_NORMAL);   // read-only files too
        DeleteFileA(full.c_str());
      }
    } while (FindNextFileA(h, &fd));
    FindClose(h);
  }
  RemoveDirectoryA(Dir.c_str());
}

std::string TempFolder(const std::string& Name) {
  char cwd[MAX_PATH];
  GetCurrentDirectoryA(MAX_PATH, cwd);
  std::string dir = std::string(cwd) + "\\" + Name;
  RemoveTree(dir);
  CreateDirectoryA(dir.c_str(), nullptr);
  return dir;
}

std::string ForeignFolder(const std::string& Parent, std::wstring& Wide) {
  auto widen = [](const std::string& A) {
    std::wstring w(A.size(), L'\0');
    w.resize(static_cast<size_t>(
        MultiByteToWideChar(CP_ACP, 0, A.data(), static_cast<int>(A.size()), w.data(), static_cast<int>(w.size()))));
    return w;
  };
  auto narrow = [](const std::wstring& W) {
    std::string a(W.size() * 4, '\0');
    a.resize(static_cast<size_t>(WideCharToMultiByte(CP_ACP, 0, W.data(), static_cast<int>(W.size()), a.data(),
                                                     static_cast<int>(a.size()), nullptr, nullptr)));
    return a;
  };
  Wide = widen(Parent) + L"\\Vantrel \u65E5\u672C\u8A9E \u0395\u03BB\u03BB\u03AC\u03B4\u03B1";
  wchar_t shortName[MAX_PATH] = {};
  if (GetShortPathNameW(Wide.c_str(), shortName, MAX_PATH)) RemoveTree(narrow(shortName));
  if (!CreateDirectoryW(Wide.c_str(), nullptr) || !GetShortPathNameW(Wide.c_str(), shortName, MAX_PATH)) return "";
  // the name as the code page spells it must not reach the folder
  if (GetFileAttributesA(narrow(Wide).c_str()) != INVALID_FILE_ATTRIBUTES) return "";
  const std::string reached = narrow(shortName);
  return widen(reached) == shortName ? reached : "";
}

void WriteTextFile(const std::string& Name, const std::string& Bytes) {
  std::ofstream f(Name, std::ios::binary | std::ios::trunc);
  f << Bytes;
}

std::string ReadTextFile(const std::string& Name) {
  std::ifstream f(Name, std::ios::binary);
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

static void ReadTreeInto(const std::string& Dir, const std::string& Prefix, std::map<std::string, std::string>& Out) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA((Dir + "\\*").c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return;
  do {
    std::string n = fd.cFileName;
    if (n == "." || n == "..") continue;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) ReadTreeInto(Dir + "\\" + n, Prefix + n + "\\", Out);
    else Out[Prefix + n] = ReadTextFile(Dir + "\\" + n);
  } while (FindNextFileA(h, &fd));
  FindClose(h);
}

std::map<std::string, std::string> ReadTree(const std::string& Folder) {
  std::map<std::string, std::string> out;
  ReadTreeInto(Folder, "", out);
  return out;
}
