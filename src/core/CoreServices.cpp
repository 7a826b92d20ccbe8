/*
 * Holds the program's single slot table, built empty on first use.
 */
#include "core/CoreServices.h"

CCoreServices& CCoreServices::Get()
{
    static CCoreServices services;
    return services;
}
