#include "app/program.h"

#include "core/log.h"
#include "core/prop.h"

Device g_device;

static void program_banner()
{
    log_write("");
    log_write("");
    log_write("Ombrel Engine 0.1");
    log_write(__DATE__);
    log_write("");
    log_write("STARTING...");
    log_write("");
    log_write("");
}

static void program_closing()
{
    log_write("");
    log_write("");
    log_write("BYE !");
    log_write("");
    log_write("");
}

int program_entry(void* instance, void* prev_instance, const char* command_line, int32_t show_command)
{
    g_device.instance = instance;
    g_device.prev_instance = prev_instance;
    g_device.command_line = command_line;
    g_device.show_command = show_command;
    log_clear();
    program_banner();
    start_up();
    main_loop();
    shut_down();
    program_closing();
    return 0;
}

void start_up()
{
    prop_read("prop_config");
    device_start("Wellnote #1 (2006)", &g_device);
}

// One pass is one frame. A device that never started has no window to pump,
// so the loop ends at once.
void main_loop()
{
    while (g_device.started) {
        device_pump();
        if (g_device.event_count != 0)
            g_device.event_count -= 1;
        if (g_device.exit_flag)
            break;
        device_present(&g_device);
    }
}

void shut_down()
{
    device_stop(&g_device);
}
