// Source literals (UTF-8 in this file) and the code page 936 bytes the compiler must turn them
// into; the bytes were taken from iconv -f UTF-8 -t GBK. Shared by the native and the Wine test.
#pragma once

struct GbkLiteral {
  const char* compiled;  // the literal as the compiler stored it
  const char* expected;  // its GBK bytes, spelled out
};

inline const GbkLiteral kGbkLiterals[] = {
    {"砚澜Vimra", "\xd1\xe2\xc0\xbd" "Vimra"},
    {"张三的资料", "\xd5\xc5\xc8\xfd\xb5\xc4\xd7\xca\xc1\xcf"},
    {"消息管理器", "\xcf\xfb\xcf\xa2\xb9\xdc\xc0\xed\xc6\xf7"},
    {"砚澜工作室，", "\xd1\xe2\xc0\xbd\xb9\xa4\xd7\xf7\xca\xd2\xa3\xac"},
};
