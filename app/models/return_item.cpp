#include "models/return_item.h"
