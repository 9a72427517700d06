#include "engine/interrupt.h"
#include "engine/pagestore/memdiag.h"
#include "tilemill/run.h"

int main(int argc, char** argv)
{
    install_interrupt_cleanup();
    int code = tilemill_main(argc, argv);
    pagestore_report_if_asked();
    return code;
}
