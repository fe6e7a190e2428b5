// GetFileVersionString: the version resource through the ANSI version API.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "data/dmMain.h"

std::string GetFileVersionString(const std::string& path) {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(path.c_str(), &handle);
  if (size == 0) return "";
  std::unique_ptr<char[]> info(new char[size]);
  if (!GetFileVersionInfoA(path.c_str(), handle, size, info.get())) return "";

  // The first entry of the translation table names the string table to read.
  char key[9] = "";
  void* table = nullptr;
  UINT tableBytes = 0;
  if (VerQueryValueA(info.get(), "\\VarFileInfo\\Translation", &table, &tableBytes) && table &&
      tableBytes >= 2 * sizeof(WORD)) {
    const WORD* entry = static_cast<const WORD*>(table);
    const unsigned long language = entry[0], codePage = entry[1];
    wsprintfA(key, "%08lX", language * 65536UL + codePage);
  }
  if (key[0] == '\0') return "";

  char query[256];
  wsprintfA(query, "\\StringFileInfo\\%s\\FileVersion", key);
  void* value = nullptr;
  UINT valueChars = 0;
  if (!VerQueryValueA(info.get(), query, &value, &valueChars) || !value) return "";
  return std::string(static_cast<const char*>(value));
}
