// Fuzz target: opening a settings file of arbitrary bytes.
//
// The input's first byte chooses what the bytes are: the database file itself,
// or the write-ahead log beside a good database. The store then opens the
// folder's file as the game does at launch, and must: never crash, leak or
// hit undefined behaviour; keep working (in memory at least) whatever the
// file held; and, when it says the file is in use, keep a value written now
// across closing and opening again.
#include <cstdint>
#include <filesystem>
#include <string>

#include "engine/storage/settings_store.h"
#include "fuzz_support.h"

using namespace engine;

namespace {
const std::string& dbPath() {
    static const std::string path = fuzz::scratch() + "/settings.db";
    return path;
}

void removeFiles() {
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(fuzz::scratch(), ec))
        if (e.path().filename().string().rfind("settings.db", 0) == 0) std::filesystem::remove(e.path(), ec);
}
}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    setLogEcho(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    SettingsStore& store = SettingsStore::instance();
    store.clearForTests();
    removeFiles();
    if (data[0] & 1) {
        // A good database, left with its log in place, whose log is then replaced.
        store.open(dbPath());
        store.setString("rulesMetaResponce", "NULL");
        store.setInt("useCase", 2);
        store.clearForTests();
        fuzz::writeFile("settings.db-wal", data + 1, size - 1);
    } else {
        fuzz::writeFile("settings.db", data + 1, size - 1);
    }
    const bool persistent = store.open(dbPath());
    // Whatever the file held, reads give values or the defaults, and writes work.
    store.getBool("touchState", true);
    store.getInt("useCase", 2);
    store.getString("rulesMetaResponce", "NULL");
    store.setInt("currentLevel", 7);
    fuzz::check(store.getInt("currentLevel", 0) == 7, "a write reads back");
    if (persistent) {
        store.close();
        fuzz::check(store.open(dbPath()), "a file in use opens again");
        fuzz::check(store.getInt("currentLevel", 0) == 7, "a write survives closing");
    }
    store.clearForTests();
    return 0;
}
