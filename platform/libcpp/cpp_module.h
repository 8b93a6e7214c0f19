// Code loaded while the process runs, for what only some runs need.
#pragma once

#include <filesystem>
#include <span>

/// The folder of the shared library that holds `address`, an address of its code or data.
std::filesystem::path cppFolderOf(const void* address);

/// The folder of the running executable.
std::filesystem::path cppExecutableFolder();

/// The address of `symbol` in the shared library `fileName`, loaded from the first of `folders` that holds it
/// and kept loaded until the process ends. Throws cppException with the loader's reason for each folder.
void* cppModuleSymbol(std::span<const std::filesystem::path> folders, const char* fileName,
                      const char* symbol);
