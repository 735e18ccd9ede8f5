#include "support/fake_platform.h"
