/* Links the installed client library and calls it without a server. */
#include <stdio.h>

#include <velm/client.h>

int main(void)
{
    if (velm_get_number_of_formats() != 0 || velm_get_format_name(0) != NULL) return 1;
    if (VELM_EXEC("x = 1") != -1) return 1;
    printf("consumer: ok\n");
    return 0;
}
