// The tables of one run, obtained from DOS memory and given back when the run ends.
#pragma once

#include <new>

#include "dos_handles.h"

namespace kwendar {

template <class Table>
class RunTable {
 public:
  explicit RunTable(DosHandles& dos) : dos_(dos) {
    void* block = dos.obtainMemory(sizeof(Table));
    // The records are written as entries are made; nothing is cleared here.
    if (block != nullptr) table_ = new (block) Table;
  }
  ~RunTable() {
    if (table_ != nullptr) dos_.releaseMemory(table_);
  }
  RunTable(const RunTable&) = delete;
  RunTable& operator=(const RunTable&) = delete;

  bool obtained() const { return table_ != nullptr; }
  Table& operator*() const { return *table_; }

 private:
  DosHandles& dos_;
  Table* table_ = nullptr;
};

}  // namespace kwendar
