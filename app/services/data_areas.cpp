/*
 * Hands out one DataAreas, built on first call over the database service.
 */
#include "services/data_areas.h"

#include "services/database_service.h"

DataAreas& DataAreas::shared()
{
    static DataAreas areas(DatabaseService::instance());
    return areas;
}
