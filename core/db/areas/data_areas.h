#pragma once
// The services of the data areas over the one database service, together:
// what the program's entry hands to the screens through the context, and
// what tests and tools that drive the database as the program does use.
#include "core/db/areas/catalogue_service.h"
#include "core/db/areas/ledger_service.h"
#include "core/db/areas/purchases_service.h"
#include "core/db/areas/reports_service.h"
#include "core/db/areas/sales_service.h"

class DatabaseService;

struct DataAreas
{
    explicit DataAreas(DatabaseService& database)
        : catalogue(database)
        , sales(database)
        , ledger(database)
        , purchases(database)
        , reports(database)
    { }

    // The areas over DatabaseService::instance(), for the whole run.
    static DataAreas& shared();

    CatalogueService catalogue;
    SalesService sales;
    LedgerService ledger;
    PurchasesService purchases;
    ReportsService reports;
};
