#include "app/WebRecordStore.h"

#include <optional>
#include <string>

#include "host/web/Page.h"
#include "shell/RecordFile.h"

namespace estirpe::app {

namespace {

namespace page = host::web::page;

// The name the parser's messages give the stored table.
constexpr const char* kStoredName = "estirpe-records";

// Held while the stored table is read and written, so that another tab's turn comes whole
// before or after.
class RecordsLock {
 public:
  RecordsLock() { page::LockRecords(); }
  ~RecordsLock() { page::UnlockRecords(); }
  RecordsLock(const RecordsLock&) = delete;
  RecordsLock& operator=(const RecordsLock&) = delete;
};

}  // namespace

shell::RecordTable WebRecordStore::Open() {
  const RecordsLock lock;
  const page::StoredRecords stored = page::ReadRecords();
  if (!stored.usable) {
    NotKept();
    return {};
  }
  if (!stored.text) return {};
  try {
    return shell::ParseRecordText(*stored.text, kStoredName);
  } catch (const shell::RecordFileError&) {
    SetAside();
    return {};
  }
}

void WebRecordStore::Save(const shell::RecordEntry& entry) {
  if (!kept_) return;
  const RecordsLock lock;
  const page::StoredRecords stored = page::ReadRecords();
  if (!stored.usable) {
    NotKept();
    return;
  }
  std::optional<std::string> text;
  try {
    text = shell::EnterIntoRecordText(stored.text, entry, kStoredName);
  } catch (const shell::RecordFileError&) {
    // It has turned into what is no table since the start: set aside as well, and the entry
    // goes into the starting table.
    if (!SetAside()) return;
    text = shell::EnterIntoRecordText(std::nullopt, entry, kStoredName);
  }
  if (text && !page::WriteRecords(*text)) NotKept();
}

bool WebRecordStore::SetAside() {
  const page::SetAside aside = page::SetRecordsAside();
  switch (aside.where) {
    case page::SetAside::Where::kKept:
      page::Notice("La tabla de récords guardada estaba dañada: se guarda aparte en «" +
                   aside.name + "» y se empieza con la de siempre.");
      return true;
    case page::SetAside::Where::kOffered:
      page::Notice(
          "La tabla de récords guardada estaba dañada y es demasiado grande para "
          "apartarla en el navegador: se descarga como «" +
          aside.name + "» y se empieza con la de siempre.");
      return true;
    case page::SetAside::Where::kRefused:
      break;
  }
  kept_ = false;
  page::Notice(
      "La tabla de récords guardada está dañada y no se puede apartar: los récords no se "
      "conservarán.");
  return false;
}

void WebRecordStore::NotKept() {
  kept_ = false;
  page::Notice("El navegador no deja guardar los récords: no se conservarán.");
}

}  // namespace estirpe::app
