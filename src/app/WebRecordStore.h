#pragma once
// The record table a page keeps in the browser's storage between visits, as the text of a
// record file. Tabs of the site may play at once: each new entry goes into the table the
// storage holds when it is written, read again under a lock, so that no tab loses another's
// records. What cannot be kept is said on the page, and the game plays on.

#include "shell/Program.h"

namespace estirpe::app {

class WebRecordStore {
 public:
  // The stored table, or the starting table when none is stored. A stored text that is no
  // record table is set aside under a key of its own, with a notice saying where.
  shell::RecordTable Open();
  // Puts `entry` into the table stored now, by the rule of the game's own table. The game's
  // own table is not touched.
  void Save(const shell::RecordEntry& entry);

 private:
  // Moves a damaged stored table aside and says so on the page; false when the storage refuses.
  bool SetAside();
  // Says on the page that the records will not be kept, and keeps them no more.
  void NotKept();

  // The storage is used no more once the page has said that the records will not be kept.
  bool kept_ = true;
};

}  // namespace estirpe::app
