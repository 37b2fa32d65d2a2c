#include "core/records/return_item.h"
