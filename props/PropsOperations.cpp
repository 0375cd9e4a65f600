/*
 * Lets scripts call finditem's adjusting pass by the name "runthiscode".
 */
#include "props/PropsOperations.h"

#include "platform/Operations.h"
#include "props/finditem.h"

void registerPropsOperations() {
    ts::Operations::add<finditem>("finditem").op("runthiscode", &finditem::runthiscode);
}
