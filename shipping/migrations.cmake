# Builds the migrations' SQL files into a source file: MIGRATIONS_DIR in, OUTPUT out.
file(GLOB files RELATIVE ${MIGRATIONS_DIR} ${MIGRATIONS_DIR}/[0-9][0-9][0-9][0-9]_*.sql)
list(SORT files)
set(body "")
foreach(name IN LISTS files)
  file(READ ${MIGRATIONS_DIR}/${name} sql)
  string(SUBSTRING ${name} 0 4 version)
  string(REGEX REPLACE "^0+" "" version "${version}")
  string(APPEND body "    {${version}, \"${name}\", R\"zeko_sql(${sql})zeko_sql\"},\n")
endforeach()
file(WRITE ${OUTPUT}.new "// Made by shipping/migrations.cmake from shipping/migrations/*.sql.\n"
  "#include \"shipping/migrations.h\"\n\nnamespace zeko::shipping {\n\n"
  "namespace {\nconstexpr Migration kMigrations[] = {\n${body}};\n}  // namespace\n\n"
  "std::span<const Migration> Migrations() {\n  return kMigrations;\n}\n\n"
  "}  // namespace zeko::shipping\n")
execute_process(COMMAND ${CMAKE_COMMAND} -E copy_if_different ${OUTPUT}.new ${OUTPUT})
