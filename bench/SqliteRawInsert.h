#pragma once

#include <benchmark/benchmark.h>

#include <SQLiteCpp/SQLiteCpp.h>
#include <QTemporaryDir>
#include <string>

#include "Tavrin/store/RedditSchema.h"
#include "Tavrin/store/graph/Container.h"

namespace Bench {

// Comment rows and their thread rows with raw prepared statements in one transaction: what
// SQLite alone takes to store them.
inline void insertRawRows(const std::string& path, int comments, int elements) {
    SQLite::Database db(path, SQLite::OPEN_READWRITE);
    db.exec("PRAGMA journal_mode=WAL");
    db.exec("PRAGMA synchronous=NORMAL");
    SQLite::Transaction transaction(db);
    SQLite::Statement comment(
        db,
        "INSERT INTO ZComment (Z_PK, Z_idRawValue, Z_parentIdRawValue, Z_authorName, "
        "Z_body, Z_timestamp, Z_numberOfUpvotes) VALUES (?, ?, ?, ?, ?, ?, ?)");
    SQLite::Statement element(
        db,
        "INSERT INTO ZCommentElement (Z_PK, Z_index, Z_depth, Z_moreCount, ZR_comment) "
        "VALUES (?, ?, ?, ?, ?)");
    for (int i = 1; i <= comments; ++i) {
        comment.bind(1, i);
        comment.bind(2, "t1_" + std::to_string(i));
        comment.bind(3, "t3_post");
        comment.bind(4, "author");
        comment.bind(5, "A comment body of a usual length, a sentence or two.");
        comment.bind(6, 1765400000.0);
        comment.bind(7, i);
        comment.exec();
        comment.reset();
    }
    for (int i = 1; i <= elements; ++i) {
        element.bind(1, i);
        element.bind(2, i);
        element.bind(3, i % 8);
        element.bind(4, 0);
        if (i <= comments)
            element.bind(5, i);
        else
            element.bind(5);
        element.exec();
        element.reset();
    }
    transaction.commit();
}

// A new store file of the program's schema in the folder.
inline std::string newStoreFile(const QTemporaryDir& dir) {
    const std::string path = dir.filePath("s.sqlite").toStdString();
    (void)Tavrin::Graph::Container::open(path, Tavrin::redditSchema()).value();
    return path;
}

// The anchor of the store benchmarks: comment rows with raw prepared statements in one
// transaction.
inline void BM_SqliteRawInsert(benchmark::State& state) {
    const int rows = int(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir dir;
        const std::string path = newStoreFile(dir);
        state.ResumeTiming();
        insertRawRows(path, rows, rows);
    }
    state.SetItemsProcessed(state.iterations() * rows * 2);
}

}  // namespace Bench
