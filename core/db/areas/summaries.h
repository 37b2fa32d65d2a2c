#pragma once
// Running summaries of the sales, kept by the transactions that store sales
// and returns, so that the figures of services/data/reports.h never read every line. They hold
// counts, pieces and amounts in cents per day (per day and product, per day
// and seller) and per product for all time, never a cost: profits take each
// product's current cost when they are asked for. A marker row records the
// counts and highest ids of sales, sale lines and returns they were built
// from; a file whose marker does not match was written without them. Their
// tables are declared with the rest of the layout in database_schema.cpp.
#include <QtGlobal>

class DbConnection;

namespace summaries
{

// True when the file has the summary tables.
bool exist(DbConnection& db);
// Creates the tables where missing and rebuilds them from the sales, lines
// and returns when the marker does not match; the caller holds the
// transaction. Does nothing in a file without the shop's sales tables.
void ensure(DbConnection& db);
// Throws away and recomputes every summary (within the caller's transaction).
void rebuild(DbConnection& db);
// Adds the stored sale (its row and lines) or return; called inside the
// transaction that stored it. Nothing when the file has no summaries.
void addSale(DbConnection& db, qint64 saleId);
void addReturn(DbConnection& db, qint64 returnId);

} // namespace summaries
