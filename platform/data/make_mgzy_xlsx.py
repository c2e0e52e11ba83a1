"""Writes mgzy.xlsx, the default sensitive-resource workbook of the platform.

usage: /usr/bin/python3 make_mgzy_xlsx.py [OUT.xlsx]

One sheet per platform, headed 序号 / 敏感文件 / 文件类型 / 类型 / 敏感权限 / 说明.
After changing this list, write the workbook and rebuild mgzy.json from it
with the maintenance command (vantoril-mgzytool); CI checks that the two match
and that every row links against Debian's base policy.

Type labels are types of Debian's selinux-policy-default base module, and the
permissions belong to the class of the row's kind (文件 file, 目录 dir,
软链接文件 lnk_file, 块设备文件 blk_file, 内存保护 memprotect, 字符文件 chr_file).

内存保护: the kernel checks memprotect mmap_zero with the mapping domain as its
own target, which a catalogue label cannot name. The row carries kernel_t, the
base policy's kernel domain (mapping page zero is the classic route to kernel
NULL-pointer exploits), so that the module links on every platform.
"""
import sys

import openpyxl

HEADERS = ["序号", "敏感文件", "文件类型", "类型", "敏感权限", "说明"]

READ_FILE = "read open getattr"
READ_DIR = "read getattr open search"
READ_LINK = "read getattr"
DISK = "read open getattr ioctl"
DEVICE = "read write open getattr ioctl"
# The base policy forbids reading and writing shadow files, raw disks and raw
# memory to every domain outside its own attributes (auth_read_shadow,
# storage_raw_read_fixed_disk, dev_read_raw_memory); an allow rule beyond
# this would make the whole module fail to load.
STAT_ONLY = "getattr"

# Every platform: accounts, authentication, system configuration, logs,
# disks and memory devices.
COMMON = [
    ("/etc/shadow", "文件", "shadow_t", STAT_ONLY, "本地用户口令散列"),
    ("/etc/gshadow", "文件", "shadow_t", STAT_ONLY, "组口令散列"),
    ("/etc/passwd", "文件", "etc_t", READ_FILE, "用户账户信息"),
    ("/etc/group", "文件", "etc_t", READ_FILE, "用户组信息"),
    ("/etc/sudoers", "文件", "etc_t", READ_FILE, "提权规则"),
    ("/etc/login.defs", "文件", "etc_t", READ_FILE, "登录与口令策略"),
    ("/etc/hosts", "文件", "net_conf_t", READ_FILE, "主机名解析"),
    ("/etc/resolv.conf", "文件", "net_conf_t", READ_FILE, "域名服务器配置"),
    ("/etc/selinux/config", "文件", "selinux_config_t", READ_FILE, "SELinux 运行模式"),
    ("/etc/pam.d/", "目录", "etc_t", READ_DIR, "PAM 认证配置"),
    ("/etc/security/", "目录", "etc_t", READ_DIR, "PAM 模块与资源限制配置"),
    ("/etc/sudoers.d/", "目录", "etc_t", READ_DIR, "附加提权规则"),
    ("/etc/selinux/", "目录", "selinux_config_t", READ_DIR, "SELinux 配置"),
    ("/etc/modprobe.d/", "目录", "modules_conf_t", READ_DIR, "内核模块加载配置"),
    ("/boot/", "目录", "boot_t", READ_DIR, "内核与引导文件"),
    ("/var/log/", "目录", "var_log_t", READ_DIR, "系统日志目录"),
    ("/var/log/lastlog", "文件", "lastlog_t", READ_FILE, "最近登录记录"),
    ("/var/log/wtmp", "文件", "wtmp_t", READ_FILE, "登录历史"),
    ("/var/log/btmp", "文件", "faillog_t", READ_FILE, "失败登录记录"),
    ("/etc/localtime", "软链接文件", "locale_t", READ_LINK, "系统时区"),
    ("/etc/mtab", "软链接文件", "etc_runtime_t", READ_LINK, "已挂载文件系统"),
    ("/dev/sda", "块设备文件", "fixed_disk_device_t", STAT_ONLY, "SATA/SCSI 磁盘"),
    ("/dev/nvme0n1", "块设备文件", "fixed_disk_device_t", STAT_ONLY, "NVMe 磁盘"),
    ("/dev/mem", "字符文件", "memory_device_t", STAT_ONLY, "物理内存"),
    ("/dev/kmem", "字符文件", "memory_device_t", STAT_ONLY, "内核虚拟内存"),
    ("/dev/port", "字符文件", "memory_device_t", STAT_ONLY, "I/O 端口"),
    ("/proc/sys/vm/mmap_min_addr", "内存保护", "kernel_t", "mmap_zero", "映射低端内存(零页)"),
]

# Desktops: removable media, cameras, sound, input devices and graphics.
DESKTOP = [
    ("/dev/sr0", "块设备文件", "removable_device_t", DISK, "光驱"),
    ("/dev/video0", "字符文件", "v4l_device_t", DEVICE, "摄像头"),
    ("/dev/snd/", "目录", "device_t", READ_DIR, "声卡设备目录"),
    ("/dev/input/event0", "字符文件", "event_device_t", READ_FILE, "键盘等输入设备"),
]

GRAPHICS = [
    ("/dev/dri/card0", "字符文件", "dri_device_t", DEVICE, "显卡"),
]

# Servers: audit trail, journal, virtualisation, hardware security and
# storage management.
SERVER = [
    ("/etc/audit/auditd.conf", "文件", "auditd_etc_t", READ_FILE, "审计服务配置"),
    ("/var/log/audit/", "目录", "auditd_log_t", READ_DIR, "审计日志目录"),
    ("/var/log/audit/audit.log", "文件", "auditd_log_t", READ_FILE, "审计日志"),
    ("/var/log/journal/", "目录", "systemd_journal_t", READ_DIR, "系统日志(journald)"),
    ("/usr/lib/modules/", "目录", "modules_object_t", READ_DIR, "内核模块"),
    ("/dev/mapper/control", "字符文件", "lvm_control_t", DEVICE, "设备映射控制(LVM)"),
    ("/dev/kvm", "字符文件", "kvm_device_t", DEVICE, "虚拟化"),
    ("/dev/tpm0", "字符文件", "tpm_device_t", DEVICE, "可信平台模块"),
    ("/dev/watchdog", "字符文件", "watchdog_device_t", DEVICE, "硬件看门狗"),
]

PLATFORMS = [
    ("Talvane", COMMON + DESKTOP + GRAPHICS),
    ("Pellora", COMMON + DESKTOP),
    ("Kestrune", COMMON + DESKTOP + GRAPHICS),
    ("Kestrune-服务器", COMMON + SERVER),
]


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else "mgzy.xlsx"
    book = openpyxl.Workbook()
    book.remove(book.active)
    for name, rows in PLATFORMS:
        sheet = book.create_sheet(name)
        sheet.append(HEADERS)
        for serial, row in enumerate(rows, 1):
            sheet.append([serial, *row])
        for column, width in zip("ABCDEF", (6, 32, 12, 22, 30, 28)):
            sheet.column_dimensions[column].width = width
    book.save(out)


if __name__ == "__main__":
    main()
