#include "app/CVelmoraApp.h"

CVelmoraApp theApp;
