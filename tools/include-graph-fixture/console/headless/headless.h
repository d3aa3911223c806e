#pragma once
#include "console/model/colours.h"
