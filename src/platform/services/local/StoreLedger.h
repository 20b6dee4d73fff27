#pragma once
// The local store's ledger of purchases, in a SQLite file in the data folder
// (canopy-purchases.sqlite): every purchase the player paid for, unfinished until the game has
// granted it. A purchase is written (and synced) before the game hears of it, and marked finished
// only when the game answers that it has granted it, so a run killed in between finds it
// unfinished at the next start. Main thread only.
//
// Opened under SqliteFile's rule: a damaged file is moved aside (...sqlite.corrupt-N) and a fresh
// one started; on a failing disk the file is kept, the ledger works from a copy in memory and
// writes it back when it can. A row of the wrong shape is skipped with an error naming the file,
// row and column.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class PurchaseLedger {
public:
    static constexpr const char* fileName = "canopy-purchases.sqlite";

    struct Entry {
        std::string transactionId;
        std::string productId; // the game's id
        std::string storeSpecificId;
        bool finished = false;
        int64_t purchasedUnixMs = 0;
    };

    PurchaseLedger();
    ~PurchaseLedger();
    PurchaseLedger(const PurchaseLedger&) = delete;
    PurchaseLedger& operator=(const PurchaseLedger&) = delete;

    /// Opens or creates DATADIR/canopy-purchases.sqlite; false, with an error line, when only an
    /// in-memory ledger could be had.
    bool open(const std::string& dataDir);
    /// Working from memory after a disk fault: tries the file now (writes also try it now and
    /// then); true when on the file afterwards.
    bool retryFile();
    /// An empty ledger in memory (no data folder, tests).
    void openInMemory();
    /// The file, "" in memory.
    const std::string& path() const;

    /// Records a paid purchase as unfinished; its new transaction id, "" when it could not be written.
    std::string record(const std::string& productId, const std::string& storeSpecificId);
    /// Marks a purchase finished; false when there is no such unfinished purchase.
    bool finish(const std::string& transactionId);
    /// Purchases in the order they were made: unfinished ones (false) or finished ones (true).
    std::vector<Entry> entries(bool finished);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};
