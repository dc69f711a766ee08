// A shared library that loads but is no database client.
extern "C" int velmora_not_a_client()
{
    return 0;
}
