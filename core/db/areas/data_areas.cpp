/*
 * Keeps one DataAreas for the whole run, built on first use over DatabaseService::instance().
 */
#include "core/db/areas/data_areas.h"

#include "core/db/database_service.h"

DataAreas& DataAreas::shared()
{
    static DataAreas areas(DatabaseService::instance());
    return areas;
}
