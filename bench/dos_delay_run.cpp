// Runs DELAY.COM on DOSBox and prints what it measured, with the run's wall time.
#include <stdio.h>

#include <exception>

#include "tests/dos/dosbox_driver.h"

int main() {
    dosbox::DosboxRun run;
    run.program = DELAY_COM;
    run.timeoutSeconds = 120;
    try {
        dosbox::DosboxResult result = dosbox::RunOnDosbox(run);
        printf("Delay on DOSBox (INT 15h AH=86h), exit code %d:\n%s", result.exitCode,
               result.files["DELAY.TXT"].c_str());
        printf("whole run %.2f s wall for 16 s of delays and DOSBox's start and end\n",
               result.seconds);
    } catch (const std::exception& error) {
        fprintf(stderr, "%s\n", error.what());
        return 1;
    }
}
