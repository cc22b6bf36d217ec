// The String tables of the version readers' worked examples, each with the names both
// readers must return for it. The reader tests check them; the fuzzers start from them.
#pragma once

#include <string>
#include <vector>

#include "StringTable.h"

namespace tarnovel::testing {

struct WorkedExample {
    const char* name;
    std::vector<StringEntry> entries;
    bool varFileInfoFirst;
    std::string product;
    std::string internal;
};

inline std::vector<WorkedExample> WorkedExamples() {
    const StringEntry company{"CompanyName", "Brightwell Co", 60, 28};
    const StringEntry company14{"CompanyName", "Brightwell Co", 60, 14};
    const StringEntry product{"ProductName", "Harbor Ledger", 60, 28};
    const StringEntry version4{"ProductVersion", "5, 4, 0, 2200", 64, 28};
    const StringEntry fileVersion4{"FileVersion", "5.4.0.220", 52, 20};
    const StringEntry internal4{"InternalName", "hbledger", 52, 18};
    const StringEntry original4{"OriginalFilename", "hbl32.exe", 60, 20};
    return {
        {"bytes, padded, VarFileInfo first",
         {company,
          product,
          {"FileVersion", "1.00", 44, 10},
          {"ProductVersion", "1.00", 48, 10},
          {"InternalName", "Harbor Ledger", 60, 28},
          {"OriginalFilename", "Harbor Ledger.exe", 76, 36}},
         true,
         "Harbor Ledger",
         "Harbor Ledger"},
        {"both first approaches",
         {company, product, {"FileVersion", "1.2.3.456", 52, 20}, internal4, original4},
         true,
         "Harbor Ledger",
         "hbledger"},
        {"characters, unpadded, StringFileInfo first",
         {company14,
          {"ProductName", "Harbor Ledger Deluxe", 74, 21},
          {"ProductVersion", "5, 4, 0, 2200", 64, 14},
          {"FileVersion", "5.4.0.220", 52, 10},
          {"InternalName", "hbledger", 50, 9},
          {"OriginalFilename", "hbl32.exe", 60, 10}},
         false,
         "Harbor Ledger Deluxe",
         "hbledger"},
        {"ProductVersion after ProductName",
         {company, product, version4, fileVersion4, internal4, original4},
         true,
         "Harbor Ledger, 4, 0, 2200",
         "hbledger"},
        {"ProductVersion after a 32-character result",
         {company,
          {"ProductName", "Harbor Ledger Deluxe", 76, 42},
          version4,
          fileVersion4,
          internal4,
          original4},
         true,
         "Harbor Ledger Deluxe, 4, 0, 2200",
         "hbledger"},
        {"ProductVersion after a long name",
         {company,
          {"ProductName", "Harbor Ledger Deluxe Edition", 92, 58},
          version4,
          fileVersion4,
          internal4,
          original4},
         true,
         "Harbor Ledger Deluxe Edition",
         "hbledger"},
    };
}

}  // namespace tarnovel::testing
